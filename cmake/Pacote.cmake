# The Debian package (bash scripts/package.sh): both programs, the desktop entry that starts the
# program in the user's own folder, the icon, AppStream data, manual pages, bash completion and
# the copyright file. The manual of velt02-cli and its completion are written by velt02-cli
# itself from the same tables as its --help, so they cannot disagree with it.
include(GNUInstallDirs)
set(VELT_PACOTE_DIR ${CMAKE_BINARY_DIR}/pacote)
string(TIMESTAMP VELT_DATA "%Y-%m-%d" UTC)
string(TIMESTAMP VELT_DATA_DEBIAN "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VERSAO ${PROJECT_VERSION})
set(DATA ${VELT_DATA})
set(DATA_DEBIAN ${VELT_DATA_DEBIAN})
configure_file(packaging/velt02.1 ${VELT_PACOTE_DIR}/velt02.1 @ONLY)
configure_file(packaging/org.velt02.velt02.metainfo.xml ${VELT_PACOTE_DIR}/org.velt02.velt02.metainfo.xml @ONLY)
configure_file(packaging/changelog ${VELT_PACOTE_DIR}/changelog @ONLY)

set(cli $<TARGET_FILE:velt02-cli>)
set(gerados ${VELT_PACOTE_DIR}/velt02-cli.1.gz ${VELT_PACOTE_DIR}/velt02.1.gz ${VELT_PACOTE_DIR}/velt02-cli
  ${VELT_PACOTE_DIR}/changelog.gz)
add_custom_command(OUTPUT ${VELT_PACOTE_DIR}/velt02-cli.1.gz ${VELT_PACOTE_DIR}/velt02-cli
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen sh -c "'${cli}' --manual | gzip -9n > velt02-cli.1.gz"
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen sh -c "'${cli}' --completacao-bash > velt02-cli"
  DEPENDS velt02-cli WORKING_DIRECTORY ${VELT_PACOTE_DIR} VERBATIM)
add_custom_command(OUTPUT ${VELT_PACOTE_DIR}/velt02.1.gz ${VELT_PACOTE_DIR}/changelog.gz
  COMMAND sh -c "gzip -9n < velt02.1 > velt02.1.gz && gzip -9n < changelog > changelog.gz"
  DEPENDS ${VELT_PACOTE_DIR}/velt02.1 ${VELT_PACOTE_DIR}/changelog WORKING_DIRECTORY ${VELT_PACOTE_DIR} VERBATIM)
set(VELT_ICONES 16 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(t ${VELT_ICONES})
    add_custom_command(OUTPUT ${VELT_PACOTE_DIR}/velt02-${t}.png
      COMMAND ${RSVG_CONVERT} -w ${t} -h ${t} -o velt02-${t}.png ${CMAKE_SOURCE_DIR}/packaging/velt02.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/velt02.svg WORKING_DIRECTORY ${VELT_PACOTE_DIR} VERBATIM)
    list(APPEND gerados ${VELT_PACOTE_DIR}/velt02-${t}.png)
    install(FILES ${VELT_PACOTE_DIR}/velt02-${t}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${t}x${t}/apps
      RENAME velt02.png)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the package gets the scalable icon only")
endif()
add_custom_target(velt_pacote_arquivos ALL DEPENDS ${gerados})

install(TARGETS velt02 velt02-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS packaging/velt02-usuario.sh DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velt02 RENAME velt02-usuario)
install(FILES packaging/org.velt02.velt02.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELT_PACOTE_DIR}/org.velt02.velt02.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/velt02.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VELT_PACOTE_DIR}/velt02.1.gz ${VELT_PACOTE_DIR}/velt02-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VELT_PACOTE_DIR}/velt02-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/copyright ${VELT_PACOTE_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velt02)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velt02)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VELT02 developers <velt02@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attendance batches of a health manager")
set(CPACK_PACKAGE_DESCRIPTION "Workstation program of a state or municipal health secretariat: imports and\n\
checks the monthly attendance batches of the establishments, stores them in a\n\
Firebird database, builds the monthly transmission file and prints reports.\n\
velt02-cli runs the same jobs from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not seen in the binaries: the embedded engine (libEngine12.so), Qt's
# platform plugins, the SVG icon engine and Portuguese texts, the fonts embedded in the PDFs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-translations-l10n, fonts-dejavu-core, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pacotes)
include(CPack)
