# The Debian package: `cpack -G DEB` in a build folder writes morvanex_<version>_<arch>.deb
# with what `cmake --install` installs, under /usr.
set(CPACK_PACKAGE_NAME morvanex)
set(CPACK_PACKAGE_VENDOR "The Morvanex developers")
set(CPACK_PACKAGE_CONTACT "The Morvanex developers <morvanex@morvanex.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the raw bytes of files and block devices")
set(CPACK_PACKAGE_DESCRIPTION "Morvanex shows a file or a block device one page at a time \
as offsets, numbers in one of four bases and characters, and overwrites bytes in place. \
Files are edited through a working copy and saved with a backup; devices one sector at \
a time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVANEX_HOMEPAGE_URL})
# The Qt libraries and the C++ runtime as dpkg-shlibdeps finds them, plus what the
# program loads at run time: a Qt platform plugin and the panes' font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
include(CPack)
