# The Debian package, from the install rules above: `cpack -G DEB` in the build folder.
# CPack rather than a debian/ folder: the package is exactly what `cmake --install` puts in a
# prefix, from the build that the tests ran on, with no second list of files to keep in step
# and no debhelper build of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tsumikifude)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR TsumikiFude)
set(CPACK_PACKAGE_CONTACT "TsumikiFude developers <tsumikifude@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese input through key tables you write (X11)")
set(CPACK_PACKAGE_DESCRIPTION
  "A resident desktop tool for typing Japanese: key tables and rules written in an XML file, \
SKK dictionaries and a learning dictionary, a small status window that shows what each key \
would type now.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends is what the ELF files need, as dpkg-shlibdeps finds it; the private libraries are the
# package's own (found through the programs' RUNPATH).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS skkdic)
include(CPack)
