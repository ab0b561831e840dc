// The about dialog of a standard menu item: a message box owned by the window, holding the
// about data as text. A message box shows only the system's icons, so the data's own icon is
// not shown.
#pragma once

#include <windows.h>

#include <string>

#include "platform/menu.h"

namespace quillmar::platform::win32 {

// The box's title ("About " and the name) and text (the filled fields, one block each).
std::wstring about_title(const AboutDialog& about);
std::wstring about_text(const AboutDialog& about);

// Shows the box and returns when the user closes it; other work of the main thread goes on
// meanwhile through the box's own message loop.
void show_about(HWND owner, const AboutDialog& about);

}  // namespace quillmar::platform::win32
