# `cmake --install`: on Linux the launcher, its desktop entry, AppStream metadata and hicolor
# icons; on Windows the program folder: quillmar.exe, Microsoft's WebView2 loader beside it and
# the licences. The packages are made from these rules (QuillmarPackage.cmake).
if(WIN32)
  install(TARGETS quillmar RUNTIME DESTINATION .)
  install(FILES ${WebView2_LOADER_DLL} DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION . RENAME LICENSE.txt)
  install(FILES ${QUILLMAR_WEBVIEW2_SDK}/LICENSE.txt DESTINATION . RENAME WebView2Loader-LICENSE.txt)
  include(QuillmarPackage)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS quillmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.quillmar.launcher.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.quillmar.launcher.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME com.quillmar.launcher.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/128x128@2x.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128@2/apps
        RENAME com.quillmar.launcher.png)

include(QuillmarPackage)
