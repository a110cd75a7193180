# Installing and packaging the game (GNUInstallDirs layout):
#   bin/voxel-hammer                                   the program
#   share/voxel-hammer/                                its resources, as assembled beside it in the build
#   share/applications/<id>.desktop                    the menu entry
#   share/icons/hicolor/scalable/apps/<id>.svg         the icon (also the window's, from the resources)
#   share/metainfo/<id>.metainfo.xml                   the software centres' description
#   share/man/man6/voxel-hammer.6                      the manual page, generated from --help
# `cmake --install build --prefix P` installs it; `cpack --config build/CPackConfig.cmake` (or
# scripts/package) makes the Debian package.
include(GNUInstallDirs)

# The reverse-DNS name the desktop entry, the icon and the metainfo are known by.
set(VH_APP_ID org.voxelhammer.VoxelHammer)

# The program looks for its resources at this path from its own folder when none lie beside it;
# relative, so that the installed tree can be moved (--prefix, DESTDIR, an unpacked package).
file(RELATIVE_PATH VH_INSTALLED_RESOURCES ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/voxel-hammer)
target_compile_definitions(vh_app PRIVATE VH_INSTALLED_RESOURCES="${VH_INSTALLED_RESOURCES}")

install(TARGETS voxel-hammer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY $<TARGET_FILE_DIR:voxel-hammer>/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/voxel-hammer)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${VH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/img/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VH_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${VH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian looks for the licence as doc/<package>/copyright.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/voxel-hammer)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/voxel-hammer RENAME copyright)

# The manual page is help2man's reading of --help, so it cannot fall out of step with the program.
find_program(VH_HELP2MAN help2man)
if(VH_HELP2MAN)
    # Compressed, as Debian keeps manual pages (-n: no time stamp, so the package repeats).
    set(VH_MAN_PAGE ${CMAKE_BINARY_DIR}/generated/voxel-hammer.6.gz)
    add_custom_command(OUTPUT ${VH_MAN_PAGE}
        # Under the sanitizers, the system libraries' process-long allocations are not leaks of ours.
        COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
                ${VH_HELP2MAN} --no-info --section=6 --source=${PROJECT_NAME}
                "--name=a tap-driven game of a hammer and voxel buildings"
                --include=${CMAKE_SOURCE_DIR}/dist/voxel-hammer.h2m --output=${CMAKE_BINARY_DIR}/generated/voxel-hammer.6
                $<TARGET_FILE:voxel-hammer>
        COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/generated/voxel-hammer.6
        DEPENDS voxel-hammer ${CMAKE_SOURCE_DIR}/dist/voxel-hammer.h2m
        COMMENT "Writing the manual page from voxel-hammer --help"
        VERBATIM)
    add_custom_target(vh_man_page ALL DEPENDS ${VH_MAN_PAGE})
    install(FILES ${VH_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
    message(WARNING "help2man not found (scripts/setup installs it): the install has no manual page")
endif()

# cpack packs what the build made; it does not build the whole tree (tests and benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The Debian package. Its dependencies are the runtime library packages dpkg-shlibdeps finds for
# the program, plus what it loads at run time without linking it: the fonts it asks fontconfig
# for, and OpenGL: libgl1 brings Mesa's through GLX (X11, XWayland), libegl1 through EGL (SDL's
# Wayland and offscreen drivers).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxel-hammer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Voxel Hammer developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tap-driven game of a hammer and voxel buildings")
set(CPACK_PACKAGE_DESCRIPTION "A portrait, tap-driven 3D game. Stop a sweeping vertical line and a sweeping
horizontal line with two taps: the hammer swings down through a building of voxel boxes at that
point, and whatever loses its hold on the ground collapses under physics. Clear the building
within the swings you have to win the level; spend the gold on hammer upgrades.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Voxel Hammer developers <maintainers@voxel-hammer.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core, fonts-wqy-microhei, libgl1, libegl1")
include(CPack)
