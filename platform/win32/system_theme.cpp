/*
 * Asks the registry afresh on each call; nothing is cached between calls.
 */
#include <windows.h>

#include "platform/win32/system_theme.h"

namespace quillmar::platform::win32 {

Theme system_theme() {
  DWORD value = 1;
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  // A value of another type fails the read, so it counts as Light.
  return status == ERROR_SUCCESS && value == 0 ? Theme::Dark : Theme::Light;
}

}  // namespace quillmar::platform::win32
