// The user's light or dark preference for applications: the AppsUseLightTheme value under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize (0 means dark). A system
// without the value (before Windows 10 1809, or Wine) is light.
#pragma once

#include "platform/geometry.h"

namespace quillmar::platform::win32 {

Theme system_theme();

}  // namespace quillmar::platform::win32
