# Finds Microsoft's WebView2 SDK (NuGet package Microsoft.Web.WebView2).
#
# QUILLMAR_WEBVIEW2_SDK (cache path): the SDK folder, the one holding build/native/include. By
# default the version pinned in packaging/windows/webview2-sdk.csproj, in the cache that
# scripts/setup restores into (${XDG_CACHE_HOME:-$HOME/.cache}/quillmar/nuget). A Visual Studio
# build on Windows points it at the package wherever NuGet put it, e.g.
# %USERPROFILE%\.nuget\packages\microsoft.web.webview2\<version>.
#
# Results:
#   WebView2_FOUND, WebView2_VERSION (the package version)
#   WebView2_INCLUDE_DIR           build/native/include (WebView2.h)
#   WebView2_LOADER_DLL            build/native/<arch>/WebView2Loader.dll, shipped beside the exe
#   WebView2_LOADER_IMPORT_LIBRARY build/native/<arch>/WebView2Loader.dll.lib, if present
#   WebView2_TARGET_VERSION        the runtime version this SDK corresponds to (from
#                                  WebView2EnvironmentOptions.h), e.g. 144.0.3719.77
#   WebView2::Headers              interface target: the header folder as a system folder, and
#                                  QUILLMAR_WEBVIEW2_TARGET_VERSION="<target version>"
#   WebView2::Loader               imported shared library: the loader DLL and its import library

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/webview2-sdk.csproj _wv2_pin
     REGEX "<WebView2SdkVersion>")
string(REGEX REPLACE ".*<WebView2SdkVersion>(.*)</WebView2SdkVersion>.*" "\\1" _wv2_pin "${_wv2_pin}")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_wv2_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(_wv2_cache "$ENV{HOME}/.cache")
endif()
set(_wv2_default "${_wv2_cache}/quillmar/nuget/microsoft.web.webview2/${_wv2_pin}")
# A build tree that took the default follows a new pin; a folder given by hand stays.
if(DEFINED _QUILLMAR_WEBVIEW2_DEFAULT AND QUILLMAR_WEBVIEW2_SDK STREQUAL _QUILLMAR_WEBVIEW2_DEFAULT)
  set(QUILLMAR_WEBVIEW2_SDK "${_wv2_default}" CACHE PATH "" FORCE)
endif()
set(_QUILLMAR_WEBVIEW2_DEFAULT "${_wv2_default}" CACHE INTERNAL "")
set(QUILLMAR_WEBVIEW2_SDK "${_wv2_default}" CACHE PATH
    "Folder of Microsoft's WebView2 SDK (NuGet package Microsoft.Web.WebView2), holding build/native")
# Results found in another SDK folder are looked up again.
if(NOT QUILLMAR_WEBVIEW2_SDK STREQUAL "${_QUILLMAR_WEBVIEW2_SEARCHED}")
  unset(WebView2_INCLUDE_DIR CACHE)
  unset(WebView2_LOADER_DLL CACHE)
  unset(WebView2_LOADER_IMPORT_LIBRARY CACHE)
  set(_QUILLMAR_WEBVIEW2_SEARCHED "${QUILLMAR_WEBVIEW2_SDK}" CACHE INTERNAL "")
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(ARM64|aarch64|arm64)$")
  set(_wv2_arch arm64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_wv2_arch x64)
else()
  set(_wv2_arch x86)
endif()

# The SDK lies outside any cross-compiling root: look only in the given folder.
find_path(WebView2_INCLUDE_DIR WebView2.h PATHS "${QUILLMAR_WEBVIEW2_SDK}/build/native/include"
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(WebView2_LOADER_DLL WebView2Loader.dll PATHS "${QUILLMAR_WEBVIEW2_SDK}/build/native/${_wv2_arch}"
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(WebView2_LOADER_IMPORT_LIBRARY WebView2Loader.dll.lib
          PATHS "${QUILLMAR_WEBVIEW2_SDK}/build/native/${_wv2_arch}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# The package's version from its manifest (NuGet keeps it beside build/), else the folder name.
file(GLOB _wv2_nuspec "${QUILLMAR_WEBVIEW2_SDK}/*.nuspec")
if(_wv2_nuspec)
  list(GET _wv2_nuspec 0 _wv2_nuspec)
  file(STRINGS "${_wv2_nuspec}" _wv2_version REGEX "<version>")
  string(REGEX REPLACE ".*<version>(.*)</version>.*" "\\1" WebView2_VERSION "${_wv2_version}")
else()
  get_filename_component(WebView2_VERSION "${QUILLMAR_WEBVIEW2_SDK}" NAME)
endif()
if(WebView2_INCLUDE_DIR AND EXISTS "${WebView2_INCLUDE_DIR}/WebView2EnvironmentOptions.h")
  file(STRINGS "${WebView2_INCLUDE_DIR}/WebView2EnvironmentOptions.h" _wv2_target
       REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
  string(REGEX REPLACE ".*L\"([0-9.]+)\".*" "\\1" WebView2_TARGET_VERSION "${_wv2_target}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WebView2
  REQUIRED_VARS WebView2_INCLUDE_DIR WebView2_LOADER_DLL WebView2_TARGET_VERSION
  VERSION_VAR WebView2_VERSION
  REASON_FAILURE_MESSAGE "run scripts/setup, or set QUILLMAR_WEBVIEW2_SDK to the SDK folder")

if(WebView2_FOUND AND NOT TARGET WebView2::Headers)
  add_library(WebView2::Headers INTERFACE IMPORTED)
  # A system folder: the header's MSVC-only pragmas would otherwise trip -Werror under MinGW.
  set_target_properties(WebView2::Headers PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${WebView2_INCLUDE_DIR}"
    INTERFACE_INCLUDE_DIRECTORIES "${WebView2_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "QUILLMAR_WEBVIEW2_TARGET_VERSION=\"${WebView2_TARGET_VERSION}\"")

  add_library(WebView2::Loader SHARED IMPORTED)
  set_target_properties(WebView2::Loader PROPERTIES IMPORTED_LOCATION "${WebView2_LOADER_DLL}")
  if(WebView2_LOADER_IMPORT_LIBRARY)
    set_target_properties(WebView2::Loader PROPERTIES IMPORTED_IMPLIB "${WebView2_LOADER_IMPORT_LIBRARY}")
  endif()
  target_link_libraries(WebView2::Loader INTERFACE WebView2::Headers)
endif()
mark_as_advanced(WebView2_INCLUDE_DIR WebView2_LOADER_DLL WebView2_LOADER_IMPORT_LIBRARY)
