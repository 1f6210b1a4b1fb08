# What an installation holds, in two parts that are the two Debian packages
# (cmake/Package.cmake): `desktop`, the program with its windows, and
# `server`, the print server's filter with its PPD and forms, which needs no
# window system. Every file goes under the prefix of the installation (cmake
# --install BUILD --prefix ~/.local needs no root), but for a /usr
# installation, the package's, whose local forms folder is /etc's.

# lumo_install_man_page(SOURCE COMPONENT): a man page with its @VARIABLES@
# filled, compressed as Debian's man pages are (gzip -9, no name or time in
# the header, so that the same page gives the same bytes), into the section
# its file name ends with.
function(lumo_install_man_page source component)
  get_filename_component(name "${source}" NAME)
  string(REGEX MATCH "[0-9]$" section "${name}")
  set(page "${CMAKE_CURRENT_BINARY_DIR}/man/${name}")
  configure_file("${source}" "${page}" @ONLY)
  add_custom_command(OUTPUT "${page}.gz" COMMAND gzip -9 -n -k -f "${page}" DEPENDS "${page}"
                     COMMENT "Compressing the man page ${name}" VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# lumo_install_package_docs(COMPONENT PACKAGE): the copyright and the
# changelog every Debian package carries in /usr/share/doc/PACKAGE.
function(lumo_install_package_docs component package)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

set(LUMO_DEBIAN_VERSION "${PROJECT_VERSION}-1")
configure_file(packaging/changelog.Debian "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian" @ONLY)
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz"
                   COMMAND gzip -9 -n -k -f "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian"
                   DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian"
                   COMMENT "Compressing the package's changelog" VERBATIM)
add_custom_target(package_changelog ALL DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz")

set(LUMO_VERSION "${PROJECT_VERSION}")
set(LUMO_PPD_DIR "${CMAKE_INSTALL_FULL_DATADIR}/ppd/lumo")
set(LUMO_WINDOWS_LIBRARY "${CMAKE_INSTALL_FULL_LIBDIR}/lumo/lumo-windows.so")

# --- desktop: the program, its windows, its man page, desktop entry and icon,
# and the example report.
install(TARGETS lumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
# The window library the program loads when it first shows a window, found
# from the program as ../LIBDIR/lumo/.
install(TARGETS lumo_windows_library LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumo COMPONENT desktop)
lumo_install_man_page(docs/lumo.1 desktop)
install(FILES res/lumo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES res/lumo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT desktop)
install(FILES examples/bolla.txt examples/form.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumo/examples
        COMPONENT desktop)
lumo_install_package_docs(desktop lumo)

# --- server: the filter, the PPD of form queues, the forms folders.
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
install(TARGETS lumotopdf RUNTIME DESTINATION ${LUMO_CUPS_FILTER_DIR} COMPONENT server)

# Lumo's MIME types and conversions (lumotopdf, then CUPS's own filters to
# the printer's format), read by cupsd from its data folder (cups-config
# --datadir, /usr/share/cups on Debian) when it starts: a /usr installation
# puts them there, any other prefix at the same place under itself.
set(LUMO_CUPS_DATADIR "/usr/share/cups")
if(CUPS_CONFIG)
  execute_process(COMMAND ${CUPS_CONFIG} --datadir OUTPUT_VARIABLE LUMO_CUPS_DATADIR OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
file(RELATIVE_PATH LUMO_CUPS_MIME_DIR "/usr" "${LUMO_CUPS_DATADIR}/mime")
if(LUMO_CUPS_MIME_DIR MATCHES "^\\.\\.")
  set(LUMO_CUPS_MIME_DIR "share/cups/mime")
endif()
install(FILES res/lumo.types res/lumo.convs DESTINATION ${LUMO_CUPS_MIME_DIR} COMPONENT server)

configure_file(res/lumo.ppd ${CMAKE_CURRENT_BINARY_DIR}/lumo.ppd @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lumo.ppd DESTINATION ${CMAKE_INSTALL_DATADIR}/ppd/lumo COMPONENT server)
install(FILES examples/form.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo/forms COMPONENT server)
# The local forms folder, empty: the administrator's own forms. /etc's for a
# /usr installation (the package), else under the prefix the installation is
# made with (--prefix): the rule the programs' search path follows for the
# configured prefix (platform/CMakeLists.txt). dpkg removes it on purge only
# while it is empty: the forms put there stay.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
    set(lumo_forms_etc_dir "/etc/lumo/forms")
  else()
    set(lumo_forms_etc_dir "${CMAKE_INSTALL_PREFIX}/etc/lumo/forms")
  endif()
  file(INSTALL DESTINATION "${lumo_forms_etc_dir}" TYPE DIRECTORY FILES "")
]] COMPONENT server)
lumo_install_package_docs(server lumo-server)

# --- server: the command that makes a form queue on a driverless printer,
# and its man page.
install(TARGETS lumo-formqueue RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
lumo_install_man_page(docs/lumo-formqueue.8 server)
