# The Debian package, built from an installation under /usr by `cpack -G DEB` in the build tree:
# vantrel_<version>_<arch>.deb, its run-time dependencies found from the binary by
# dpkg-shlibdeps. cpack needs nothing beyond CMake and dpkg-dev, where dpkg-buildpackage would
# need debhelper and a debian/ tree that repeats what this file says.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vantrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vantrel developers <vantrel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player naval battle in 3-D")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Place a fleet of eleven ships on a ten by ten sea with the mouse, then take
turns with the computer firing at each other's fleet until one side is sunk.
Hits score by the class of the ship struck, misses cost points, and the best
scores go into a list of ten. Plays full screen or in a window.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FreeType and fontconfig are loaded while the fonts are made, not linked, and the fonts are found
# through fontconfig at run time: name their packages and the one the game's texts fall back to
# on Debian.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfreetype6, libfontconfig1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 1)

# Debian wants a copyright file and a compressed changelog in the package's doc folder; a plain
# installation gets them too.
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(vantrel_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_dependencies(vantrel vantrel_debian_changelog)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel)
include(CPack)
