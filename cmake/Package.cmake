# The Debian packages made of an installation (cpack -G DEB in the build
# folder), one for each part of cmake/Install.cmake: `lumo`, the program,
# and `lumo-server`, the filter of form queues, which a print server installs
# without Qt or any graphics stack.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo)
set(CPACK_PACKAGE_VENDOR "Lumo")
set(CPACK_PACKAGE_CONTACT "Lumo developers <lumo@example.org>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
# The paths built into the programs (the forms folders) are the prefix's:
# a package is made from a build configured with CMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A Debian revision, with its changelog.Debian (packaging/changelog.Debian).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE lumo)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries each links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# Each description is a summary line, then its lines as they are shown
# (one string: a CMake list would join them with ';').
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME lumo)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION [[print line-printer reports on ordinary printers, with their forms
Lumo prints the reports legacy business systems write for line printers
(CR LF lines, overstruck bold and underline, form feeds) on an exact
character grid, with a pre-printed form as a background bitmap: from
scripts, or after a look at the print preview.
.
This package holds the program and its print preview. The CUPS filter for
form queues on a print server is in lumo-server.]])
# CUPS's library, which the program opens when it first needs a printer; a
# monospaced font and the print server are what it prints with. The filter
# is of use only where this machine serves form queues.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "libcups2 (>= 2.2)")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fonts-liberation2, cups")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "lumo-server")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lumo-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION [[CUPS filter for form queues of line-printer reports
Lumo prints the reports legacy business systems write for line printers
(CR LF lines, overstruck bold and underline, form feeds) on an exact
character grid, with a pre-printed form as a background bitmap.
.
This package makes a CUPS queue a form queue: its filter turns every text
job into a PDF with the queue's form under each page, which CUPS's own
filters take on to the printer: PDF, PWG or Apple raster, PostScript, or a
raster driver's format. It holds the filter with its MIME types, the PPD of
form queues, the command that makes one on a driverless printer and the
forms folders, and needs no window system.]])
# lumo-formqueue makes its queue with CUPS's lpadmin; the filter runs under
# cupsd, its PDF goes on through CUPS's pdftopdf (and pdftops for PostScript
# printers), raster printers' through gstoraster (cups-filters) and
# rastertopwg (cups), and a monospaced font is what it prints with.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "cups-client, cups-filters-core-drivers")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "cups-daemon, cups, cups-filters, fonts-liberation2")
# cupsd reads the MIME types and conversions the package installs only when
# it starts: the scripts restart a running one after installing and removing.
configure_file(packaging/server-postinst "${CMAKE_CURRENT_BINARY_DIR}/packaging/server/postinst" COPYONLY)
configure_file(packaging/server-postrm "${CMAKE_CURRENT_BINARY_DIR}/packaging/server/postrm" COPYONLY)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/packaging/server/postinst"
                                              "${CMAKE_CURRENT_BINARY_DIR}/packaging/server/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Until 1.0 the one package lumo held the filter, the PPD and the forms: an
# upgrade hands those files over to this package.
set(CPACK_DEBIAN_SERVER_PACKAGE_BREAKS "lumo (<< 1.0-1)")
set(CPACK_DEBIAN_SERVER_PACKAGE_REPLACES "lumo (<< 1.0-1)")

include(CPack)
