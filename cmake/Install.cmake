# Installation into a prefix (cmake --install, the Debian package):
#   bin/                         tavozz, tavozz-cli, tavozz-designer
#   share/tavozz/                report definitions (reports), templates
#                                (sablony, sablonyRev), the picture library
#                                tzz.rcc and the manual NavodTavoZZ.pdf; the
#                                programs find them as ../share/tavozz
#   share/applications/          tavozz.desktop (the launcher's "TAVO ZZ")
#   share/icons/hicolor/scalable/apps/tavozz.svg
#   share/man/man1/tavozz-cli.1
# The package is made by scripts/package.sh (CPack, DEB).
include(GNUInstallDirs)

# Installing takes what is built; it never starts a build of everything (the
# tests and benchmarks are not installed).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TAVOZZ_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/tavozz)
foreach(program tavozz tavozz-cli tavozz-designer tavozz-server)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/install/reports ${PROJECT_SOURCE_DIR}/install/sablony
                  ${PROJECT_SOURCE_DIR}/install/sablonyRev
        DESTINATION ${TAVOZZ_DATA_DESTINATION})
install(FILES ${TAVOZZ_BIN_DIR}/tzz.rcc ${TAVOZZ_BIN_DIR}/NavodTavoZZ.pdf DESTINATION ${TAVOZZ_DATA_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavozz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavozz.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavozz-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# the web service's systemd unit, to be copied to /etc/systemd/system and adjusted
install(FILES ${PROJECT_SOURCE_DIR}/dist/tavozz-server.service DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavozz/examples)

# cmake --install into a temporary prefix: every file in its place, and the
# installed programs finding their data in share/tavozz.
add_test(NAME install_prefix COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
         -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install_prefix -DSOURCE=${PROJECT_SOURCE_DIR}
         -P ${PROJECT_SOURCE_DIR}/tests/app/install_check.cmake)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavozz)
set(CPACK_PACKAGE_VENDOR "TAVO ZZ")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evidence vázacích prostředků, zdvihacích zařízení a jejich revizí")
set(CPACK_PACKAGE_DESCRIPTION
    "Evidence vázacích prostředků, zdvihacích zařízení, osob, ocelových konstrukcí a osobních ochranných prostředků proti pádu s termíny předepsaných revizí, plánovacími seznamy, záznamy o revizích, evidenčními kartami a protokoly. Databáze SQLite, pro více pracovišť PostgreSQL.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TAVO ZZ <tavozz@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# what the libraries do not show: the database drivers, which Qt loads at run
# time (the platform plugins come with libqt6gui6)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, cups-client, fonts-dejavu-core")
include(CPack)
