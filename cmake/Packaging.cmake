# Installation and the Debian package (cpack -G DEB in the build folder).
# The build keeps the target's short name, which the scripts, tools and
# benchmarks use; the installed program goes by the package's name.
include(GNUInstallDirs)

install(PROGRAMS $<TARGET_FILE:terminal> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME store-terminal)
# "store-terminal --demo" makes its demo store from these.
install(FILES db/schema.sql db/demo.sql db/indexes.sql db/journal.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/store-terminal)
install(FILES packaging/store-terminal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME store-terminal)
set(CPACK_PACKAGE_VENDOR "Store terminal developers")
set(CPACK_PACKAGE_CONTACT "Store terminal developers <terminal@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "handheld terminal for a store's stock, purchases and sales")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Store staff log in with the user name and password kept in the store's\n"
  "Firebird database and count stock, look up products, book purchase and\n"
  "sales invoices with a barcode scanner, print slips and record payments.\n"
  "With --demo it runs on a demo store made in the user's configuration folder.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Qt 6, the Firebird client library and libsodium come from the linked
# libraries; so do Qt's platform plugins (X11 and offscreen), which Debian 12
# and 13 ship in libqt6gui6. What the program loads at run time is named here:
# the embedded engine that opens a local database file (a plugin of the client
# library, packaged apart from it) and the fonts the forms are drawn in. The
# engine is the one of the client the release has: Debian 12's client
# (Firebird 3.0) loads Engine12 of firebird3.0-server-core, Debian 13's
# (Firebird 4.0) Engine13 of firebird4.0-server-core. Debian 13 also has a
# firebird3.0-server-core (3.0.12, built for its 4.0 client, which does not
# load it): the first alternative is taken wherever the 4.0 engine exists, and
# the bound keeps Debian 13's 3.0 engine from standing in for it when it
# happens to be installed already. The fonts: Wine's Tahoma, and for the
# Arial, Arial Narrow and Calibri the screens name their metric-compatible
# free faces, Liberation Sans, Liberation Sans Narrow and Carlito. Debian 12's
# fonts-liberation (1.07) has the narrow face; Debian 13's (2.x) has not, and
# packages it as fonts-liberation-sans-narrow.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
  "firebird4.0-server-core | firebird3.0-server-core (<< 3.0.12~), fonts-wine, fonts-liberation, "
  "fonts-liberation-sans-narrow | fonts-liberation (<< 1:2), fonts-crosextra-carlito")
# A cross-build is packaged for the machine it runs on (otherwise CPack asks
# this machine's dpkg). Its libraries are not installed here: dpkg-shlibdeps
# reads them, and their packages' symbols files, in the folder they were
# linked from (scripts/arm64-root.sh), and must be run with DEB_HOST_ARCH
# set, so that it reads the program with the target's objdump.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(_root IN LISTS CMAKE_FIND_ROOT_PATH)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
         ${_root}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${_root}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endforeach()
endif()
include(CPack)
