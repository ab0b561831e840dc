# Run by CPack after it has staged the files of a package and before it makes the package:
# marks the staged launcher with the package's kind. CPACK_QUILLMAR_BUNDLE_KIND and
# CPACK_QUILLMAR_MARKER_TOOL come from the project's CPack settings.
file(GLOB_RECURSE launchers "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/quillmar")
if(NOT launchers)
  message(FATAL_ERROR "no staged launcher under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(launcher IN LISTS launchers)
  execute_process(COMMAND "${CPACK_QUILLMAR_MARKER_TOOL}" "${launcher}" "${CPACK_QUILLMAR_BUNDLE_KIND}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not mark ${launcher} as ${CPACK_QUILLMAR_BUNDLE_KIND}")
  endif()
endforeach()
