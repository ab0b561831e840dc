/*
 * Describes displays in the core's terms. all_monitors gathers the handles through the collect
 * callback and then asks monitor_info about each, which uses to_rect to turn system rectangles
 * into a position and an unsigned size.
 */
#include "platform/win32/monitors.h"

#include "platform/win32/dpi.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

constexpr const char* kNoMonitor = "failed to get monitor";

// Runs while EnumDisplayMonitors is still executing, so the caller's local vector is alive; TRUE
// asks for the next display.
BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  static_cast<std::vector<HMONITOR>*>(reinterpret_cast<void*>(data))->push_back(monitor);
  return TRUE;
}

}  // namespace

Rect to_rect(const RECT& r) {
  // An inverted rectangle gets size 0 instead of a wrapped unsigned number. Positions may be
  // negative, as on a display left of the primary one.
  return {{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top)},
          {static_cast<uint32_t>(r.right > r.left ? r.right - r.left : 0),
           static_cast<uint32_t>(r.bottom > r.top ? r.bottom - r.top : 0)}};
}

Result<MonitorInfo> monitor_info(HMONITOR monitor) {
  MONITORINFOEXW info{};
  // The size tells the system that this is the extended structure, with room for the device name.
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return make_error(kNoMonitor);
  MonitorInfo out;
  // The device name ("\\.\DISPLAY1"): the name the system gives the display.
  if (info.szDevice[0]) out.name = narrow(info.szDevice);
  out.bounds = to_rect(info.rcMonitor);
  out.work_area = to_rect(info.rcWork);
  out.scale_factor = static_cast<double>(monitor_dpi(monitor)) / kDefaultDpi;
  return out;
}

Result<std::vector<MonitorInfo>> all_monitors() {
  std::vector<HMONITOR> handles;
  if (!EnumDisplayMonitors(nullptr, nullptr, collect,
                           reinterpret_cast<LPARAM>(static_cast<void*>(&handles)))) {
    return make_error(kNoMonitor);
  }
  std::vector<MonitorInfo> out;
  for (HMONITOR handle : handles) {
    auto info = monitor_info(handle);
    // One display that cannot be described fails the whole call; no partial list is returned.
    if (!info) return info.error();
    out.push_back(std::move(*info));
  }
  return out;
}

}  // namespace quillmar::platform::win32
