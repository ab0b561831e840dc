// The default window icon: the decoded 32 px application icon, RGBA, rows from the top.
#pragma once

#include <string_view>

namespace quillmar {
extern const std::string_view default_window_icon_rgba;  // 32 * 32 * 4 bytes
}
