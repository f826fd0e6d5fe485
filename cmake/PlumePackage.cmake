# A Debian package of everything `cmake --install` puts in place, made by `cpack -G DEB` in a
# build configured for it:
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
# It holds the shared libraries, the headers, the CMake package, the pkg-config files and the
# demo program, so that `apt-get install ./plumechart_*.deb` is all a machine needs to build and
# run a program with PlumeChart.

set(CPACK_PACKAGE_NAME plumechart)
set(CPACK_PACKAGE_VENDOR "PlumeChart")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business-chart control for C++ programs (Cairo, Pango, GTK 3)")
set(CPACK_PACKAGE_DESCRIPTION
    "PlumeChart lays out and draws business charts (title, legend, axes, line, smooth and bar\n"
    "series, hatch patterns) on Cairo surfaces, in GTK 3 windows or without a screen, and\n"
    "exports them as PNG images and enhanced metafiles (EMF). The package holds the shared\n"
    "libraries, their headers, a CMake package, pkg-config files and the demo program.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "PlumeChart developers <maintainers@plumechart.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # plumechart_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The libraries' and the program's own needs come from dpkg-shlibdeps. The headers, the CMake
# package and the pkg-config files need the development files of the libraries they name and
# pkg-config itself; text is drawn in an Arial-metric font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcairo2-dev, libpango1.0-dev, zlib1g-dev, pkg-config, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake")
# Time axes read named time zones from the tz database; UTC and fixed offsets need nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tzdata")
# ldconfig after installing or removing shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
