# The Debian package (cpack -G DEB, scripts/package.sh): the installed layout under /usr,
# stripped, its dependencies worked out by dpkg-shlibdeps from the programs' libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "The Quorvane developers <${QUORVANE_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web server access log analyzer with HTML reports")
# The lines as the control file shows them, each below 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quorvane reads the access logs of a web server (NCSA common and combined"
    "format, plain or compressed with gzip), counts hits, page views, downloads,"
    "failed requests, bytes transferred and visits, and writes a static HTML"
    "report that opens in a browser, with sortable tables and charts of the"
    "traffic per day and hour, pages, files, status codes, hosts, referrers,"
    "browsers and systems."
    ""
    "The desktop program gathers logs from files, saved log projects or"
    "downloads from a web or FTP server; quorvane-cli does the same without a"
    "window, for scripts and scheduled jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVANE_HOME_PAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, out of dpkg-shlibdeps's sight.
if(QUORVANE_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
# The report, the CSV folder and the help pages open through xdg-open; in German and French
# the desktop program takes Qt's own texts (its buttons, the file dialog) from Qt's
# translations.
if(QUORVANE_GUI)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
else()
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
