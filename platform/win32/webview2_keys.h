// Keys pressed in a WebView2 web view. The engine's process has the keyboard focus, so the
// window's message loop never sees these keys: menu shortcuts are offered to the window from the
// engine's accelerator-key event, and keys the page left alone come back from the page as a
// report (scripts/unhandled_keys.js) through the message channel.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "platform/window_events.h"

namespace quillmar::platform::win32 {

// The page's report of a key press it did not handle, as the message channel hands it over in
// JSON: ["unhandled-key", key, alt, ctrl, shift, meta]. Nothing for any other message.
std::optional<UnhandledKey> unhandled_key_report(std::string_view json);

// The key message a key press in the web view would have been had it reached `window`: what the
// window's shortcut table is offered. Only presses (not releases) are offered.
std::optional<MSG> shortcut_key_message(HWND window, bool system_key, bool pressed,
                                        UINT virtual_key, LPARAM key_data);

}  // namespace quillmar::platform::win32
