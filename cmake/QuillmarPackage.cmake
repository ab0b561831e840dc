# The packages a player installs, made by CPack from the install rules (QuillmarInstall.cmake):
# the Debian package on Linux (`cpack --preset deb`, QuillmarPackageDeb.cmake) and the Windows
# installer from the MinGW-w64 build (`cpack --preset nsis`, QuillmarPackageNsis.cmake). Both
# share the steps below: the staged launcher is marked with the package's kind
# (operations/bundle_type.h) and, when a code-signing certificate is configured, signed; and a
# tree configured with test-only settings is never packaged.

# The marking tool runs on the build machine: a cross build makes it with that machine's compiler.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  ExternalProject_Add(quillmar_marker_tool
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/marker_tool
    BINARY_DIR ${PROJECT_BINARY_DIR}/marker_tool
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_MARKER_TOOL_DIR=${PROJECT_BINARY_DIR}/packaging
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/packaging/set_bundle_type)
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/marker_tool ${PROJECT_BINARY_DIR}/marker_tool)
endif()

# Settings that only test builds may have: a package made with them would run a test script in
# every page or trust a development certificate for the game host. CPack refuses such a tree
# before it stages anything (packaging/refuse_test_settings.cmake).
set(CPACK_QUILLMAR_TEST_ONLY_SETTINGS "")
foreach(setting QUILLMAR_EXTRA_STARTUP_SCRIPT QUILLMAR_TRUSTED_CERT)
  if(${setting})
    list(APPEND CPACK_QUILLMAR_TEST_ONLY_SETTINGS ${setting})
  endif()
endforeach()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/refuse_test_settings.cmake)

# Authenticode signing of the Windows launcher and installer with osslsigncode: on when both a
# certificate (PEM, with its chain) and its private key (PEM, unencrypted) are configured.
set(QUILLMAR_SIGNING_CERT "" CACHE FILEPATH "Code-signing certificate (PEM); empty: nothing is signed")
set(QUILLMAR_SIGNING_KEY "" CACHE FILEPATH "Private key of the code-signing certificate (PEM)")
if(QUILLMAR_SIGNING_CERT AND NOT QUILLMAR_SIGNING_KEY)
  message(FATAL_ERROR "QUILLMAR_SIGNING_CERT is set without QUILLMAR_SIGNING_KEY")
endif()
if(QUILLMAR_SIGNING_CERT)
  find_program(QUILLMAR_OSSLSIGNCODE osslsigncode REQUIRED)
endif()

set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmar developers")
set(CPACK_PACKAGE_CONTACT "Quillmar developers <launcher@quillmar.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop launcher for the Quillmar game")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/set_bundle_type.cmake)
set(CPACK_QUILLMAR_MARKER_TOOL ${PROJECT_BINARY_DIR}/packaging/set_bundle_type)
set(CPACK_QUILLMAR_SIGN_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/sign_file.cmake)
set(CPACK_QUILLMAR_SIGNING_CERT ${QUILLMAR_SIGNING_CERT})
set(CPACK_QUILLMAR_SIGNING_KEY ${QUILLMAR_SIGNING_KEY})
set(CPACK_QUILLMAR_OSSLSIGNCODE ${QUILLMAR_OSSLSIGNCODE})

if(WIN32)
  include(QuillmarPackageNsis)
else()
  include(QuillmarPackageDeb)
endif()
include(CPack)
