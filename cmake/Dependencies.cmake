# Every external library comes from Debian's packages (scripts/packages.txt); for the browser,
# from Debian's source packages built by scripts/web-deps (cmake/WebDependencies.cmake).
if(EMSCRIPTEN)
    include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
    return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(Protobuf REQUIRED)
# Bullet's own CMake config is broken on Debian; pkg-config works.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

add_library(vh_deps_engine INTERFACE)
target_link_libraries(vh_deps_engine INTERFACE
    SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf
    glm::glm SQLite::SQLite3 nlohmann_json::nlohmann_json simdjson::simdjson
    PkgConfig::BULLET PkgConfig::EPOXY PkgConfig::FONTCONFIG Threads::Threads)

add_library(vh_deps_data INTERFACE)
target_link_libraries(vh_deps_data INTERFACE protobuf::libprotobuf)
