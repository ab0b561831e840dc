/*
 * Turns the two ways a key press in the web view is reported, a JSON array from the page and the
 * engine's accelerator event, into the window's own key types, answering nothing for input that
 * does not fit.
 */
#include "platform/win32/webview2_keys.h"

#include "support/json_reader.h"

namespace quillmar::platform::win32 {

std::optional<UnhandledKey> unhandled_key_report(std::string_view json) {
  auto value = read_json(json);
  // The exact length is checked before an element is indexed, so a longer or shorter array is
  // refused whole.
  if (!value || !value->is_array() || value->size() != 6) return std::nullopt;
  const auto& v = *value;
  if (v[0] != "unhandled-key" || !v[1].is_string()) return std::nullopt;
  for (size_t i = 2; i < 6; ++i) {
    if (!v[i].is_boolean()) return std::nullopt;
  }
  UnhandledKey key;
  key.key = v[1].get<std::string>();
  if (key.key.empty()) return std::nullopt;
  key.alt = v[2].get<bool>();
  key.ctrl = v[3].get<bool>();
  key.shift = v[4].get<bool>();
  key.super = v[5].get<bool>();
  return key;
}

std::optional<MSG> shortcut_key_message(HWND window, bool system_key, bool pressed,
                                        UINT virtual_key, LPARAM key_data) {
  if (!window || !pressed) return std::nullopt;
  MSG msg{};
  msg.hwnd = window;
  msg.message = system_key ? WM_SYSKEYDOWN : WM_KEYDOWN;
  msg.wParam = virtual_key;
  msg.lParam = key_data;
  // The time is that of the message this thread last retrieved.
  msg.time = static_cast<DWORD>(GetMessageTime());
  return msg;
}

}  // namespace quillmar::platform::win32
