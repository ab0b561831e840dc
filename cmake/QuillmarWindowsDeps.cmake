# Third-party libraries of the Windows build. The compiled ones (RE2, ICU, Brotli's decoder,
# GoogleTest) are cross-built as static libraries by scripts/windows-deps into a cache outside
# the checkout, one folder per version as cmake/windows-deps.txt pins them; the header-only
# ones (nlohmann-json, standalone Asio, fmt) are links there to their Debian -dev headers. The
# targets below carry the names the Linux build gets from its packages.
if(DEFINED ENV{QUILLMAR_WINDOWS_DEPS} AND NOT "$ENV{QUILLMAR_WINDOWS_DEPS}" STREQUAL "")
  set(default_deps "$ENV{QUILLMAR_WINDOWS_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(default_deps "$ENV{XDG_CACHE_HOME}/quillmar/windows-deps")
else()
  set(default_deps "$ENV{HOME}/.cache/quillmar/windows-deps")
endif()
set(QUILLMAR_WINDOWS_DEPS "${default_deps}" CACHE PATH
    "Cache of the Windows build's third-party libraries (made by scripts/windows-deps)")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/windows-deps.txt deps_lines REGEX "^[a-z]")
foreach(line IN LISTS deps_lines)
  string(REGEX MATCH "^([a-z0-9]+) +(.+)$" _ "${line}")
  set(dir "${QUILLMAR_WINDOWS_DEPS}/${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
  if(NOT EXISTS "${dir}/.quillmar-built")
    message(FATAL_ERROR "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} for Windows is not in ${dir}: "
                        "run scripts/windows-deps (scripts/setup does)")
  endif()
  set(deps_${CMAKE_MATCH_1} "${dir}")
endforeach()
set(deps_headers "${QUILLMAR_WINDOWS_DEPS}/headers")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps_headers}")
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps_headers}"
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
set(ASIO_INCLUDE_DIR "${deps_headers}" CACHE PATH "Standalone Asio headers")

add_library(PkgConfig::RE2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::RE2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps_re2}/include"
  INTERFACE_LINK_LIBRARIES "${deps_re2}/lib/libre2.a")
# Static ICU: its headers must not declare the functions as DLL imports.
add_library(PkgConfig::ICU INTERFACE IMPORTED)
set_target_properties(PkgConfig::ICU PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps_icu}/include"
  INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION
  INTERFACE_LINK_LIBRARIES "${deps_icu}/lib/libsicuuc.a;${deps_icu}/lib/libsicudt.a")
add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
set_target_properties(PkgConfig::BROTLI PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps_brotli}/include"
  INTERFACE_LINK_LIBRARIES "${deps_brotli}/lib/libbrotlidec.a;${deps_brotli}/lib/libbrotlicommon.a")
set(GTest_DIR "${deps_googletest}/lib/cmake/GTest" CACHE PATH "GoogleTest for Windows")

find_package(Threads REQUIRED)
