# `cpack -G DEB` in the build folder makes a Debian package of the whole program: what
# `cmake --install` places (program, desktop entry, icons, help page, manual page), with the
# package's copyright and changelog. Library dependencies come from dpkg-shlibdeps; the
# dialogs and links need zenity and xdg-utils.
include(GNUInstallDirs)

# The manual page and the changelog go in compressed, without a time stamp, as Debian keeps them.
find_program(SHOULU_GZIP gzip REQUIRED)
set(shoulu_package_files ${PROJECT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${shoulu_package_files})
string(TIMESTAMP shoulu_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(SHOULU_PACKAGE_MAINTAINER "shoulu developers <shoulu@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
file(WRITE ${shoulu_package_files}/changelog
     "shoulu (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Built from the project's sources.\n\n"
     " -- ${SHOULU_PACKAGE_MAINTAINER}  ${shoulu_package_date}\n")
add_custom_command(
  OUTPUT ${shoulu_package_files}/shoulu.1.gz ${shoulu_package_files}/changelog.gz
  COMMAND ${SHOULU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/shoulu.1 > ${shoulu_package_files}/shoulu.1.gz
  COMMAND ${SHOULU_GZIP} -9nc ${shoulu_package_files}/changelog > ${shoulu_package_files}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/shoulu.1 ${shoulu_package_files}/changelog
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(shoulu_package_files ALL
                  DEPENDS ${shoulu_package_files}/shoulu.1.gz ${shoulu_package_files}/changelog.gz)
if(TARGET shoulu)
  add_dependencies(shoulu shoulu_package_files)
endif()
install(FILES ${shoulu_package_files}/shoulu.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${shoulu_package_files}/changelog.gz ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installing builds only what is installed (the package needs the program, not the tests).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME shoulu)
set(CPACK_PACKAGE_VENDOR "shoulu developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SHOULU_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyword result counts of the Baidu web search")
set(CPACK_PACKAGE_DESCRIPTION
    "For every keyword of a list, shoulu asks the Baidu web search for the result\n"
    "page and reads the result count it announces. It has a window, and a command\n"
    "line (shoulu --input) that runs without a display and writes CSV, JSON lines\n"
    "or a workbook.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zenity, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
