/*
 * Finds the DPI of windows and monitors and sizes window frames for it, using newer system
 * functions where they exist. Each one is looked up by name, and a null result or failed call
 * leads to an older method. A window's DPI falls back to its monitor's, then to the screen's, then
 * to kDefaultDpi.
 */
#include "platform/win32/dpi.h"

#include <mutex>

namespace quillmar::platform::win32 {
namespace {

// A function of a system DLL, or null when this system lacks it.
template <class F>
F lookup(const wchar_t* module, const char* name) {
  HMODULE dll = GetModuleHandleW(module);
  // The module is never freed here, because callers keep the function pointers in statics for the
  // life of the process.
  if (!dll) dll = LoadLibraryW(module);  // stays loaded for the process
  if (!dll) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

using SetContextFn = BOOL(WINAPI*)(HANDLE);
using SetAwarenessFn = HRESULT(WINAPI*)(int);
using SetAwareFn = BOOL(WINAPI*)();
using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// The contexts are pseudo-handles with fixed values.
const auto kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const auto kPerMonitor = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

unsigned screen_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

}  // namespace

void declare_dpi_awareness() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (auto set = lookup<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
      // A system may have this function yet refuse the v2 context, so the plain per-monitor one is
      // tried before moving on to the next function.
      if (set(kPerMonitorV2) || set(kPerMonitor)) return;
    }
    if (auto set = lookup<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
      if (SUCCEEDED(set(kProcessPerMonitorDpiAware))) return;
    }
    if (auto set = lookup<SetAwareFn>(L"user32.dll", "SetProcessDPIAware")) set();
  });
}

unsigned window_dpi(HWND window) {
  static const auto for_window = lookup<DpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (for_window && window) {
    // GetDpiForWindow returns 0 for an invalid window, which leads to the monitor lookup instead
    // of a DPI of 0.
    if (const UINT dpi = for_window(window)) return dpi;
  }
  return monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

unsigned monitor_dpi(HMONITOR monitor) {
  static const auto for_monitor = lookup<DpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  // Only the horizontal value is used, as Windows reports the same DPI for both axes.
  if (for_monitor && monitor && SUCCEEDED(for_monitor(monitor, kEffectiveDpi, &x, &y)) && x)
    return x;
  return screen_dpi();
}

bool adjust_window_rect(RECT& rect, DWORD style, DWORD ex_style, unsigned dpi, bool menu) {
  static const auto for_dpi = lookup<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  // The system functions take the menu flag before the extended style, the reverse of this
  // function's own order.
  if (for_dpi) return for_dpi(&rect, style, menu, ex_style, dpi);
  // The older call knows nothing of `dpi` and uses the system's own frame metrics.
  return AdjustWindowRectEx(&rect, style, menu, ex_style);
}

}  // namespace quillmar::platform::win32
