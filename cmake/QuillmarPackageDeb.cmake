# The Debian package: `cpack --preset deb` (or the `package` target) after a release build makes
# quillmar_<version>_<arch>.deb, with its dependencies computed from the libraries the launcher
# links, and the staged launcher marked as delivered in a Debian package.

# Debian wants the change log and the manual page compressed without a time stamp, so the
# package is reproducible.
set(compressed "")
foreach(file debian/changelog quillmar.1)
  get_filename_component(name ${file} NAME)
  set(copy ${PROJECT_BINARY_DIR}/packaging/${name})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${file} ${copy} COPYONLY)
  add_custom_command(OUTPUT ${copy}.gz COMMAND gzip -9 -n -f -k ${copy} DEPENDS ${copy} VERBATIM)
  list(APPEND compressed ${copy}.gz)
endforeach()
add_custom_target(quillmar_package_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
              ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/quillmar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION "Opens the Quillmar game full screen in its own window, with the
game's icon and title, and gives the game page the native operations it needs
to manage its window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps the section "games" for programs in /usr/games; the launcher is an X11 program in
# /usr/bin, and its desktop entry files it among the games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The launcher turns on the web engine's sandbox (each web process inside bubblewrap, the session
# bus through a filtering proxy), so it names both helpers itself rather than through the engine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_QUILLMAR_LAUNCHER */bin/quillmar)
set(CPACK_QUILLMAR_BUNDLE_KIND DEB)
