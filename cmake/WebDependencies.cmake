# The libraries of the browser build: static WebAssembly libraries that scripts/web-deps builds
# from Debian's source packages into VH_WEB_DEPS, and the header-only GLM and nlohmann-json of
# the system (the same headers the desktop build uses). They are named here by file, in link
# order, so the build takes exactly the prefix it was given and nothing from the host.
set(VH_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries (scripts/web-deps prints it)")
if(NOT IS_DIRECTORY "${VH_WEB_DEPS}/lib")
    message(FATAL_ERROR "VH_WEB_DEPS must name the prefix scripts/web-deps built; scripts/web sets it")
endif()

function(vh_web_library target)
    cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(files)
    foreach(lib IN LISTS ARG_LIBS)
        set(file ${VH_WEB_DEPS}/lib/lib${lib}.a)
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "${file} is missing: rerun scripts/web-deps")
        endif()
        list(APPEND files ${file})
    endforeach()
    set(includes ${VH_WEB_DEPS}/include)
    foreach(dir IN LISTS ARG_INCLUDES)
        list(APPEND includes ${VH_WEB_DEPS}/include${dir})
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
                          INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
endfunction()

# SDL's satellites before SDL, which they call; then what they call.
vh_web_library(vh_web_sdl LIBS SDL2_ttf SDL2_image SDL2_mixer SDL2 harfbuzz freetype png16 z INCLUDES /SDL2)
vh_web_library(vh_web_bullet LIBS BulletDynamics BulletCollision LinearMath INCLUDES /bullet)
vh_web_library(vh_web_sqlite LIBS sqlite3)
vh_web_library(vh_web_simdjson LIBS simdjson)
vh_web_library(vh_web_protobuf LIBS protobuf-lite)
set_property(TARGET vh_web_protobuf PROPERTY INTERFACE_COMPILE_DEFINITIONS VH_PROTOBUF_LITE)
# Header-only, from the system's packages (libglm-dev, nlohmann-json3-dev): copied into a folder
# of their own, so that the rest of /usr/include stays out of the browser build.
set(VH_WEB_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
file(COPY /usr/include/glm /usr/include/nlohmann DESTINATION ${VH_WEB_HEADERS})
add_library(vh_web_headers INTERFACE)
target_include_directories(vh_web_headers SYSTEM INTERFACE ${VH_WEB_HEADERS})

add_library(vh_deps_engine INTERFACE)
target_link_libraries(vh_deps_engine INTERFACE vh_web_sdl vh_web_bullet vh_web_sqlite vh_web_simdjson vh_web_headers)
add_library(vh_deps_data INTERFACE)
target_link_libraries(vh_deps_data INTERFACE vh_web_protobuf)

# The host's protoc writes the message code: it comes from the same source package as the
# library above, so the versions match. The page links only the lite runtime, which needs the
# generated code to say so: the build compiles a copy of the .proto with that one option added.
find_program(VH_HOST_PROTOC protoc REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# vh_web_generate_proto(<target> <proto> <output folder>): the message code of proto, for the
# lite runtime, compiled into target.
function(vh_web_generate_proto target proto out)
    get_filename_component(name ${proto} NAME_WE)
    set(copy ${CMAKE_BINARY_DIR}/generated/proto-lite/${name}.proto)
    file(READ ${proto} text)
    file(CONFIGURE OUTPUT ${copy} CONTENT "${text}\noption optimize_for = LITE_RUNTIME;\n" @ONLY)
    add_custom_command(OUTPUT ${out}/${name}.pb.cc ${out}/${name}.pb.h
        COMMAND ${VH_HOST_PROTOC} -I ${CMAKE_BINARY_DIR}/generated/proto-lite --cpp_out=${out} ${copy}
        DEPENDS ${copy}
        COMMENT "Generating the lite message code of ${name}.proto"
        VERBATIM)
    target_sources(${target} PRIVATE ${out}/${name}.pb.cc)
endfunction()
