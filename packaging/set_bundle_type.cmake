# Run by CPack after it has staged the files of a package and before it makes the package:
# marks the staged launcher with the package's kind, then signs it when a code-signing
# certificate is configured (the signature covers the marker). CPACK_QUILLMAR_LAUNCHER (the
# launcher's path in the staged tree, a glob), CPACK_QUILLMAR_BUNDLE_KIND, CPACK_QUILLMAR_MARKER_TOOL and
# the signing settings come from the project's CPack settings (cmake/QuillmarPackage.cmake).
file(GLOB_RECURSE launchers "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_QUILLMAR_LAUNCHER}")
if(NOT launchers)
  message(FATAL_ERROR "no staged launcher under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(launcher IN LISTS launchers)
  execute_process(COMMAND "${CPACK_QUILLMAR_MARKER_TOOL}" "${launcher}" "${CPACK_QUILLMAR_BUNDLE_KIND}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not mark ${launcher} as ${CPACK_QUILLMAR_BUNDLE_KIND}")
  endif()
  if(CPACK_QUILLMAR_SIGNING_CERT AND CPACK_QUILLMAR_LAUNCHER MATCHES "\\.exe$")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DFILE=${launcher}" "-DCERT=${CPACK_QUILLMAR_SIGNING_CERT}"
                            "-DKEY=${CPACK_QUILLMAR_SIGNING_KEY}" "-DTOOL=${CPACK_QUILLMAR_OSSLSIGNCODE}" -P "${CPACK_QUILLMAR_SIGN_SCRIPT}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not sign ${launcher}")
    endif()
  endif()
endforeach()
