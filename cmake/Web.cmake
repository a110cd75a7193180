# The browser page: voxel-hammer.html, .js, .wasm and .data (the packed resources and fonts) in
# the build folder. scripts/web configures this with emcmake and sets the folders below.
#
# The resources are the ones a desktop build assembled (its resources/ folder: the shipped files
# and those generated from content/ by the host's tools), so both builds play the same content.
set(VH_HOST_RESOURCES "" CACHE PATH "The resources/ folder of a desktop build (scripts/web builds it)")
set(VH_WEB_FONT_FILES /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    CACHE STRING "The font files packed with the page (Debian's fonts-dejavu-core and fonts-wqy-microhei)")
if(NOT EXISTS "${VH_HOST_RESOURCES}/data/proto/LevelMap.bytes")
    message(FATAL_ERROR "VH_HOST_RESOURCES must name a desktop build's assembled resources/ folder")
endif()

set_target_properties(voxel-hammer PROPERTIES SUFFIX ".html")
set(packed)
# SHELL: keeps each option with its value (CMake would merge the repeated option words).
list(APPEND packed "SHELL:--preload-file ${VH_HOST_RESOURCES}@/resources")
foreach(font IN LISTS VH_WEB_FONT_FILES)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing (apt-get install fonts-dejavu-core fonts-wqy-microhei)")
    endif()
    get_filename_component(name ${font} NAME)
    list(APPEND packed "SHELL:--preload-file ${font}@/fonts/${name}")
endforeach()
target_link_options(voxel-hammer PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB
    -sENVIRONMENT=web
    # The packaged emscripten has no html minifier.
    -sMINIFY_HTML=0
    -lidbfs.js
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['vh_sdl_audio_support']"
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
    ${packed})
set_property(TARGET voxel-hammer APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/library.js)
# A change of the resources repacks the data.
file(GLOB_RECURSE VH_PACKED_FILES CONFIGURE_DEPENDS ${VH_HOST_RESOURCES}/*)
set_property(TARGET voxel-hammer APPEND PROPERTY LINK_DEPENDS ${VH_PACKED_FILES} ${VH_WEB_FONT_FILES})
# The page has no install: its resources are packed at this folder of its file system
# (engine/app/Platform.h), which is where the program looks when nothing else is said.
target_compile_definitions(vh_app PRIVATE VH_INSTALLED_RESOURCES="/resources")
