# Read by CPack before it makes any package: a tree configured with test-only settings
# (QuillmarPackage.cmake lists them) is never packaged, whatever the generator.
if(CPACK_QUILLMAR_TEST_ONLY_SETTINGS)
  list(JOIN CPACK_QUILLMAR_TEST_ONLY_SETTINGS ", " settings)
  message(FATAL_ERROR "refusing to package a build configured with test-only settings: ${settings}")
endif()
