// The one place that includes Microsoft's WebView2 SDK header. Every difference between that
// header (written for MSVC) and the MinGW-w64 toolchain is bridged here, each with its reason
// and the condition under which it can go. Include this, never WebView2.h itself.
#pragma once

#include <windows.h>  // WebView2.h expects the Windows types; objidl.h and oaidl.h it includes itself

#include <cstddef>

// Shim 1, header-name case: WebView2.h includes "EventToken.h"; MinGW-w64 spells it
// eventtoken.h. webview2_shims/EventToken.h forwards to it (see there for when it can go).
//
// Shim 2, MSVC-only pragmas: the header opens with `#pragma warning(disable: 4049)`, which GCC
// reports as an unknown pragma, an error under -Werror. The SDK folder is therefore a system
// include folder (WebView2::Headers in FindWebView2), where GCC does not warn. A
// `#pragma GCC diagnostic ignored "-Wunknown-pragmas"` around the include does not help with
// GCC 12 in C++ (GCC bug 53431, fixed in GCC 13). From GCC 13 such a pragma here can replace the
// system folder; under MSVC nothing is needed.
#include <WebView2.h>

// EventRegistrationToken is not declared by WebView2.h but by EventToken.h. The interfaces take
// it by value (remove_*) and by pointer (add_*): it must be the 8-byte struct of one INT64.
static_assert(sizeof(EventRegistrationToken) == 8 && offsetof(EventRegistrationToken, value) == 0);

// Shim 3, __uuidof: under MSVC, MIDL_INTERFACE attaches each interface's IID to its type, so
// __uuidof, IID_PPV_ARGS and ComPtr::As know it. MinGW-w64's MIDL_INTERFACE drops it, and its
// __uuidof emulation knows only the types given through __CRT_UUID_DECL. This maps an
// interface to the SDK's own IID_ constant, so the IIDs stay written once, in the SDK. Add an
// interface here before code asks for it through __uuidof. Can go when MinGW-w64's
// MIDL_INTERFACE carries the uuid (or the build uses MSVC or clang-cl only).
#if defined(__MINGW32__)
#define QUILLMAR_WEBVIEW2_UUIDOF(type)         \
  extern "C++" {                               \
  template <>                                  \
  inline const GUID& __mingw_uuidof<type>() {  \
    return IID_##type;                         \
  }                                            \
  template <>                                  \
  inline const GUID& __mingw_uuidof<type*>() { \
    return IID_##type;                         \
  }                                            \
  }
#else
#define QUILLMAR_WEBVIEW2_UUIDOF(type)
#endif
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Environment)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Controller)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Controller2)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2_2)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2_3)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings2)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings3)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings4)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings5)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings6)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings7)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings8)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2Settings9)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2EnvironmentOptions)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2EnvironmentOptions4)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2CustomSchemeRegistration)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceRequest)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceResponse)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2HttpRequestHeaders)
QUILLMAR_WEBVIEW2_UUIDOF(ICoreWebView2HttpResponseHeaders)

// Not included, WebView2EnvironmentOptions.h: Microsoft's default options class is built on
// WRL's RuntimeClass (wrl/implements.h), which MinGW-w64 10 does not ship. The launcher
// implements ICoreWebView2EnvironmentOptions itself; the one constant it needs from that header,
// the runtime version this SDK corresponds to (what Microsoft's class answers for
// TargetCompatibleBrowserVersion), FindWebView2 reads from it at configure time. Can go, and the
// header be included, when MinGW-w64 ships wrl/implements.h.
#if !defined(QUILLMAR_WEBVIEW2_TARGET_VERSION)
#error "QUILLMAR_WEBVIEW2_TARGET_VERSION is set by the WebView2::Headers target of FindWebView2"
#endif

namespace quillmar::win32::webview2 {

inline constexpr wchar_t kTargetCompatibleBrowserVersion[] = L"" QUILLMAR_WEBVIEW2_TARGET_VERSION;

// Microsoft's WebView2Loader.dll is loaded at run time from the program's own folder, not linked:
// a missing or broken loader then takes the same path as a missing runtime (the dialog and
// status 101) instead of the system's "DLL not found" box before the program starts. The
// function types come from the SDK's declarations, so a mismatch does not compile.
inline constexpr wchar_t kLoaderDll[] = L"WebView2Loader.dll";
using GetAvailableBrowserVersionStringFn =
    decltype(&::GetAvailableCoreWebView2BrowserVersionString);
inline constexpr char kGetAvailableBrowserVersionString[] =
    "GetAvailableCoreWebView2BrowserVersionString";
using CreateEnvironmentWithOptionsFn = decltype(&::CreateCoreWebView2EnvironmentWithOptions);
inline constexpr char kCreateEnvironmentWithOptions[] = "CreateCoreWebView2EnvironmentWithOptions";

}  // namespace quillmar::win32::webview2
