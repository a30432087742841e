# The Debian package, from the install rules above: `cpack -G DEB` in the build folder.
# CPack rather than a debian/ folder: the package is exactly what `cmake --install` puts in a
# prefix, from the build that the tests ran on, with no second list of files to keep in step
# and no debhelper build of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tsumikifude)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: the newest entry of packaging/changelog is this version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR TsumikiFude)
set(CPACK_PACKAGE_CONTACT "${TSUMIKI_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese input through key tables you write (X11, fcitx5)")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "A resident desktop tool for typing Japanese: key tables and rules \
written in\nan XML file, SKK dictionaries and a learning dictionary, and a small status\nwindow \
that shows what each key would type now. It runs as an X11 program, and\nthe same engine runs \
inside fcitx5 as an addon for Wayland desktops.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends is what the ELF files need, as dpkg-shlibdeps finds it; the private libraries are the
# package's own (found through the programs' RUNPATH).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's SKK dictionaries, and a Japanese font for the status window's labels.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "skkdic, fonts-noto-cjk | fonts-vlgothic | fonts-ipafont-gothic")
include(CPack)
