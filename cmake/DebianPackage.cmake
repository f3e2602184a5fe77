# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder writes morvanex_<version>_<arch>.deb
# with what `cmake --install` installs, under /usr.
set(CPACK_PACKAGE_NAME morvanex)
set(CPACK_PACKAGE_VENDOR "The Morvanex developers")
set(CPACK_PACKAGE_CONTACT "The Morvanex developers <morvanex@morvanex.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the raw bytes of files and block devices")
# The package's long description, one line of the control file each (Debian wants them
# under 80 characters).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Morvanex shows a file or a block device one page at a time as offsets,
numbers in one of four bases and characters, and overwrites bytes in place:
nothing is ever inserted or deleted. It finds and replaces byte patterns,
jumps to offsets and skips runs of zero bytes.
Files are edited through a working copy and saved with a backup; devices
one sector at a time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVANEX_HOMEPAGE_URL})
# The Qt libraries and the C++ runtime as dpkg-shlibdeps finds them, plus what the
# program loads at run time: a Qt platform plugin and the panes' font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# Without these the program works, but not wholly: the font of its pictures, the browser
# the web links open, the Noto fonts that the Chinese, Hindi, Korean and Thai texts need
# (boxes instead of letters without them), and the translations of the toolkit's own
# buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, xdg-utils, fonts-noto-core, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
