// Keyboard shortcuts of menu items on Windows: the accelerator-table entry of a shortcut, the
// text a menu shows after a tab, and the table a window's shortcuts live in. The table is kept
// as a property of the top-level window, so the message loop finds it from any message's
// window without knowing the window's owner.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/menu.h"

namespace quillmar::platform::win32 {

// The table entry that sends `command` for `shortcut`; none for a key that has no virtual-key
// code or a shortcut with the Windows logo key, which accelerator tables cannot hold.
std::optional<ACCEL> accelerator_entry(const Accelerator& shortcut, WORD command);

// "Ctrl+Shift+K", as Windows menus write shortcuts.
std::wstring shortcut_label(const Accelerator& shortcut);

// Makes `table` the shortcuts of the top-level `window` (null removes them). The caller keeps
// the table and destroys it after removing it.
void set_window_shortcuts(HWND window, HACCEL table);

// Offers a key message to the shortcuts of the top-level window it is for; true when one of
// them took it (the message is then handled and must not be dispatched).
bool translate_window_shortcut(MSG& msg);

}  // namespace quillmar::platform::win32
