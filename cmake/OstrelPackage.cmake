# `cpack -G DEB` in the build folder makes ostrel-ics_<version>_<arch>.deb from
# what `cmake --install` puts in place, under /usr. The libraries the program
# links come from dpkg-shlibdeps; those it only loads when first needed, and the
# engines it plays with, are recommendations, so the package installs where
# they are missing as the program runs there.
set(CPACK_PACKAGE_NAME ostrel-ics)
set(CPACK_PACKAGE_VENDOR "Ostrel ICS developers")
set(CPACK_PACKAGE_CONTACT "Ostrel ICS developers <ostrel-ics@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client for FICS-family internet chess servers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Ostrel ICS connects to chess servers of the FICS family over TCP or an HTTPS\n"
  "web bridge: observe and examine games, chat in tabs, play with a board as\n"
  "good as the best web boards. With the computer-account setting on, a local\n"
  "UCI engine plays the account's games, with an opening book, pondering,\n"
  "challenge rules and a record of every game. A headless mode runs the\n"
  "account as a user service.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libcurl4, libsecret-1-0, libsystemd0, stockfish, polyglot")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fairy-stockfish, gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
