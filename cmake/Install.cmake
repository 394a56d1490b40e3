# What "cmake --install" puts under the prefix besides the data directory
# (src/app: Language/, Help/ and the rest of data/ to share/sonatrix) and the
# ASPI manager (src/vdrive/aspi: lib/sonatrix): the programs and the desktop
# integration kept under share/ in the source tree.
include(GNUInstallDirs)

install(TARGETS sonatrix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET sonatrix)
  install(TARGETS sonatrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/share/applications/sonatrix.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/sonatrix.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/share/metainfo/org.sonatrix.sonatrix.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
set(SONATRIX_MAN_PAGES ${PROJECT_SOURCE_DIR}/share/man/man1/sonatrix-cli.1)
if(TARGET sonatrix)
  list(APPEND SONATRIX_MAN_PAGES ${PROJECT_SOURCE_DIR}/share/man/man1/sonatrix.1)
endif()
if(SONATRIX_DEB)
  include(cmake/Package.cmake)
else()
  install(FILES ${SONATRIX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
