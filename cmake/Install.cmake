# What an installation holds, and the Debian package made of it
# (cpack -G DEB in the build folder). Every file goes under the prefix of the
# installation (cmake --install BUILD --prefix ~/.local needs no root), but
# for a /usr installation, the package's, whose local forms folder is /etc's.

install(TARGETS lumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window library the program loads when it first shows a window, found
# from the program as ../LIBDIR/lumo/.
install(TARGETS lumo_windows_library LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumo)

# cupsd runs filters only from its own folder (cups-config --serverbin,
# /usr/lib/cups on Debian): a /usr installation puts the filter there, any
# other prefix at the same place under itself (~/.local/lib/cups/filter).
find_program(CUPS_CONFIG cups-config)
set(LUMO_CUPS_SERVERBIN "/usr/lib/cups")
if(CUPS_CONFIG)
  execute_process(COMMAND ${CUPS_CONFIG} --serverbin OUTPUT_VARIABLE LUMO_CUPS_SERVERBIN
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
file(RELATIVE_PATH LUMO_CUPS_FILTER_DIR "/usr" "${LUMO_CUPS_SERVERBIN}/filter")
if(LUMO_CUPS_FILTER_DIR MATCHES "^\\.\\.")
  set(LUMO_CUPS_FILTER_DIR "lib/cups/filter")
endif()
install(TARGETS lumotopdf RUNTIME DESTINATION ${LUMO_CUPS_FILTER_DIR})

set(LUMO_VERSION "${PROJECT_VERSION}")
set(LUMO_PPD_DIR "${CMAKE_INSTALL_FULL_DATADIR}/ppd/lumo")
configure_file(res/lumo.ppd ${CMAKE_CURRENT_BINARY_DIR}/lumo.ppd @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lumo.ppd DESTINATION ${CMAKE_INSTALL_DATADIR}/ppd/lumo)
install(FILES examples/form.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo/forms)
# The local forms folder, empty: the administrator's own forms. /etc's for a
# /usr installation (the package), else under the prefix the installation is
# made with (--prefix): the rule the programs' search path follows for the
# configured prefix (CMakeLists.txt).
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
    set(lumo_forms_etc_dir "/etc/lumo/forms")
  else()
    set(lumo_forms_etc_dir "${CMAKE_INSTALL_PREFIX}/etc/lumo/forms")
  endif()
  file(INSTALL DESTINATION "${lumo_forms_etc_dir}" TYPE DIRECTORY FILES "")
]])
install(FILES examples/bolla.txt examples/form.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumo/examples)

set(LUMO_WINDOWS_LIBRARY "${CMAKE_INSTALL_FULL_LIBDIR}/lumo/lumo-windows.so")
configure_file(docs/lumo.1 ${CMAKE_CURRENT_BINARY_DIR}/lumo.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lumo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES res/lumo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/lumo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The print server's command that makes a form queue on a driverless printer,
# and its man page.
install(TARGETS lumo-formqueue RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
configure_file(docs/lumo-formqueue.8 ${CMAKE_CURRENT_BINARY_DIR}/lumo-formqueue.8 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lumo-formqueue.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo)
set(CPACK_PACKAGE_VENDOR "Lumo")
set(CPACK_PACKAGE_CONTACT "Lumo developers <lumo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print line-printer reports on ordinary printers, with their forms")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumo prints the reports legacy business systems write for line printers (CR LF lines, overstruck\n"
    "bold and underline, form feeds) on an exact character grid, with a pre-printed form as a\n"
    "background bitmap: from scripts, in a print preview, or as the CUPS filter of a form queue.")
# The paths built into the programs (the forms folders) are the prefix's:
# a package is made from a build configured with CMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The libraries it links, as dpkg-shlibdeps finds them, and CUPS's, which
# the programs open when they first need it; a monospaced font and the
# print server are what it is used with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 2.2)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, cups")
set(CPACK_STRIP_FILES ON)
include(CPack)
