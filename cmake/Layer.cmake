# The layers' libraries, and the rule that a layer includes only its own headers and those of the
# layers below it.
#
# Includes are written from the project root ("engine/scene/Node.h"). The root itself is on no
# layer's include path: each layer gets an include root of its own in the build tree,
# layer-includes/<folder>/, that holds links to exactly the source folders it may use. So an
# include of a higher layer's header ("gameplay/..." from engine/) fails to compile instead of
# quietly working. The layers' include roots reach the targets that link them, and a layer's
# root is a superset of the roots of the layers below it, so every header resolves through the
# including target's own root first.

# vh_layer_includes(<target> <folder> <deps...>)
# Makes the include root of <target>, which sees <folder> and whatever each of <deps> sees, and
# puts it on the target's public include path. Dependencies that are not layers add nothing.
function(vh_layer_includes target folder)
    set(folders ${folder})
    foreach(dep IN LISTS ARGN)
        get_property(seen GLOBAL PROPERTY VH_LAYER_FOLDERS_${dep})
        list(APPEND folders ${seen})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set_property(GLOBAL PROPERTY VH_LAYER_FOLDERS_${target} ${folders})

    set(root ${CMAKE_BINARY_DIR}/layer-includes/${folder})
    file(MAKE_DIRECTORY ${root})
    # A link left by an earlier configure, when the layer still used a folder it no longer may.
    # file(REMOVE) removes the link only, never what it points at.
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    foreach(entry IN LISTS entries)
        if(NOT entry IN_LIST folders)
            file(REMOVE ${root}/${entry})
        endif()
    endforeach()
    foreach(seen IN LISTS folders)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# vh_layer(<target> <folder> DEPS <targets...> [EXCLUDE <sources...>])
# One library per layer, made of every .cpp under its folder but those excluded (paths from the
# project root), linking the layers below it (DEPS) and seeing only their headers and its own.
function(vh_layer target folder)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    vh_layer_includes(${target} ${folder} ${ARG_DEPS})
endfunction()
