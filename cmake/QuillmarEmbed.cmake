# quillmar_embed(TARGET <object library> OUTPUT <file.cpp> NAMESPACE <ns>
#                ENTRIES <symbol> <path> [<symbol> <path> ...])
# Writes a C++ file holding each file's bytes as a constant std::string_view named <symbol>, in
# an object library of this folder (generated sources are only seen by targets of their folder).
function(quillmar_embed)
  cmake_parse_arguments(E "" "TARGET;OUTPUT;NAMESPACE" "ENTRIES" ${ARGN})
  set(deps "")
  set(args "")
  list(LENGTH E_ENTRIES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET E_ENTRIES ${i} sym)
    list(GET E_ENTRIES ${j} path)
    list(APPEND deps ${path})
    string(APPEND args "${sym}=${path};")
  endforeach()
  add_custom_command(
    OUTPUT ${E_OUTPUT}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${E_OUTPUT}" "-DNAMESPACE=${E_NAMESPACE}" "-DENTRIES=${args}"
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    VERBATIM)
  add_library(${E_TARGET} OBJECT ${E_OUTPUT})
endfunction()
