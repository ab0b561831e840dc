# quillmar_webview2: what code including platform/win32/webview2_compat.h needs — Microsoft's
# SDK header (FindWebView2) and, under MinGW, the folder of header shims. WebView2Loader.dll is
# loaded at run time (see webview2_compat.h), so nothing links the loader's import library; the
# DLL is copied beside the executable with quillmar_copy_webview2_loader(<target>).
find_package(WebView2 REQUIRED)
if(NOT TARGET quillmar_webview2)
  add_library(quillmar_webview2 INTERFACE)
  target_link_libraries(quillmar_webview2 INTERFACE WebView2::Headers)
  if(MINGW)
    target_include_directories(quillmar_webview2 SYSTEM INTERFACE ${CMAKE_CURRENT_LIST_DIR}/webview2_shims)
  endif()
endif()

function(quillmar_copy_webview2_loader target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WebView2_LOADER_DLL} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
