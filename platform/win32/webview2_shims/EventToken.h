// WebView2.h includes "EventToken.h" under the Windows SDK's spelling; MinGW-w64 ships the same
// header as eventtoken.h, which a case-sensitive file system (the Linux cross build) does not
// find. This folder is on the include path of MinGW builds only (platform/win32/webview2.cmake).
// Remove it when MinGW-w64 ships the header under that name, or builds stop cross-compiling on
// a case-sensitive file system. See webview2_compat.h.
#pragma once
#include <eventtoken.h>
