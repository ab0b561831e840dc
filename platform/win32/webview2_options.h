// The options the WebView2 environment is created with. Microsoft's own options class needs
// WRL, which MinGW-w64 lacks (see webview2_compat.h); this one answers the same interface.
#pragma once

#include <string>

#include "platform/win32/com_ptr.h"
#include "platform/win32/webview2_compat.h"

namespace quillmar::platform::win32 {

// Switches of the browser process: no Office/PDF viewer pop-ups or SmartScreen checks of their
// own, and game audio may start without the player touching the page first.
inline constexpr wchar_t kAdditionalBrowserArguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    L"--autoplay-policy=no-user-gesture-required";

struct EnvironmentOptionValues {
  std::wstring additional_browser_arguments = kAdditionalBrowserArguments;
  std::wstring language;  // the user's default UI language, "en-US"
  std::wstring target_compatible_browser_version =
      quillmar::win32::webview2::kTargetCompatibleBrowserVersion;
  bool allow_single_sign_on = false;
};

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values);

// The locale name of the user's default UI language; "en-US" when the system has none.
std::wstring user_ui_language();

}  // namespace quillmar::platform::win32
