# The Windows installer: `cpack --preset nsis` (or `cpack -G NSIS` in build/windows-release)
# makes quillmar-<version>-win64.exe with Debian's makensis, from the project's own installer
# script (packaging/windows/NSIS.template.in): a per-user install without administrator rights
# into the user's local programs folder, a Start-menu shortcut, the entry in the list of
# installed programs with its uninstaller, and the WebView2 Runtime fetched when it is missing.
set(CPACK_GENERATOR NSIS)
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillmar)
set(CPACK_NSIS_DISPLAY_NAME Quillmar)
set(CPACK_NSIS_PACKAGE_NAME Quillmar)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_QUILLMAR_LAUNCHER quillmar.exe)
set(CPACK_QUILLMAR_BUNDLE_KIND NSS)
set(CPACK_QUILLMAR_ICON ${PROJECT_BINARY_DIR}/quillmar_resources/quillmar.ico)
# makensis signs the installer and its uninstaller once it has written them, when a
# code-signing certificate is configured (the installer script reads the settings below).
set(CPACK_QUILLMAR_CMAKE ${CMAKE_COMMAND})
