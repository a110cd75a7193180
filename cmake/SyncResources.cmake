# Assembles the resources folder the game reads beside its executable: the shipped files of
# SOURCE plus the files the build generated into GENERATED (which win on equal paths).
#   cmake -DSOURCE=<dir> -DGENERATED=<dir> -DDESTINATION=<dir> -P SyncResources.cmake
# Files are copied, not linked: the resource loader refuses files that resolve outside its root.
# Only changed files are copied, and files that neither folder has any more are removed, so a
# deleted resource does not linger in the build.
if(IS_SYMLINK "${DESTINATION}")
    # Older builds linked the whole folder to the source tree; drop the link, never its target.
    file(REMOVE "${DESTINATION}")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")

file(GLOB_RECURSE generated_files RELATIVE "${GENERATED}" LIST_DIRECTORIES false "${GENERATED}/*")
file(GLOB_RECURSE source_files RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*")

set(wanted ${generated_files})
foreach(file IN LISTS source_files)
    list(FIND generated_files "${file}" index)
    if(NOT index EQUAL -1)
        continue()
    endif()
    list(APPEND wanted "${file}")
    get_filename_component(dir "${DESTINATION}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SOURCE}/${file}" "${DESTINATION}/${file}" ONLY_IF_DIFFERENT)
endforeach()
foreach(file IN LISTS generated_files)
    get_filename_component(dir "${DESTINATION}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${GENERATED}/${file}" "${DESTINATION}/${file}" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB_RECURSE present RELATIVE "${DESTINATION}" LIST_DIRECTORIES false "${DESTINATION}/*")
foreach(file IN LISTS present)
    list(FIND wanted "${file}" index)
    if(index EQUAL -1)
        file(REMOVE "${DESTINATION}/${file}")
    endif()
endforeach()
