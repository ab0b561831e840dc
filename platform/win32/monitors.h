// The displays as the system enumerates them, in physical pixels (the process is DPI aware).
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "support/result.h"

namespace quillmar::platform::win32 {

// Fails with "failed to get monitor" when the system cannot describe a display.
Result<std::vector<MonitorInfo>> all_monitors();
Result<MonitorInfo> monitor_info(HMONITOR monitor);
Rect to_rect(const RECT& r);

}  // namespace quillmar::platform::win32
