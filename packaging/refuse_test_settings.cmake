# Read by CPack before it makes any package: a tree configured with test-only settings
# (QuillmarPackage.cmake lists them) is never packaged, whatever the generator. The end-to-end
# tests install a package of their own test build into a throw-away root; they alone say so
# with QUILLMAR_PACKAGE_TEST_BUILD=1 in CPack's environment.
if(CPACK_QUILLMAR_TEST_ONLY_SETTINGS AND NOT "$ENV{QUILLMAR_PACKAGE_TEST_BUILD}" STREQUAL "1")
  list(JOIN CPACK_QUILLMAR_TEST_ONLY_SETTINGS ", " settings)
  message(FATAL_ERROR "refusing to package a build configured with test-only settings: ${settings}")
endif()
