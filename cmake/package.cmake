# The Debian package: `cpack -G DEB` in the build folder (after building) makes
# melodrion_<version>_<arch>.deb, installed under /usr. Its dependencies are the Debian packages
# of the libraries the programs link (found by dpkg-shlibdeps) and the fonts the windows and the
# printouts use.
set(CPACK_PACKAGE_NAME melodrion)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Melodrion Software")
set(CPACK_PACKAGE_CONTACT "Melodrion Software <melodrion@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of a classical-music record collection")
set(CPACK_PACKAGE_DESCRIPTION
    "Melodrion keeps a catalogue of a private collection of classical music on CDs, DVDs, LPs,
tapes and other media, one entry for each work on a medium. It browses, edits, finds and
seeks entries, lists the matches of a search eight to a page, prints and exports the
collection, shows the media icons and cover pictures, and backs up, re-sorts and counts the
catalogue.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://melodrion.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation, libutf8proc2, libjpeg62-turbo")
# The installed folders belong to the system: 0755 folders, 0644 files, 0755 programs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
