// The settings every web view of the launcher runs with.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/webview2_compat.h"
#include "support/result.h"

namespace quillmar::platform::win32 {

// Turns off what a game window must not offer (status bar, developer tools, zoom by keys, wheel
// or pinch, swipe navigation) and keeps scripts, autofill and the page's own title-bar regions
// on; user agent, background colour and colour scheme stay the engine's. A setting of a newer
// interface than the runtime has is skipped; its name is in the answer. Fails when the engine
// refuses a setting it has.
Result<std::vector<std::string>> apply_webview_settings(ICoreWebView2Settings* settings);

}  // namespace quillmar::platform::win32
