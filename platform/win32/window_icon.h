// A window icon from the launcher's RGBA pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace quillmar::platform::win32 {

// An icon from RGBA (rows from the top, not premultiplied); null when the pixels do not make
// one. The caller destroys it (DestroyIcon) once no window uses it.
HICON icon_from_rgba(std::string_view rgba, uint32_t width, uint32_t height);

}  // namespace quillmar::platform::win32
