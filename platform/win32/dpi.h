// Dots per inch: the process declares itself aware of them once, and windows and monitors
// report theirs. Every function newer than Windows 7 is looked up at run time, so the program
// still starts on a system without it and falls back to the older way.
#pragma once

#include <windows.h>

namespace quillmar::platform::win32 {

inline constexpr unsigned kDefaultDpi = 96;  // scale factor 1

// Declares the process DPI aware by the first of: per-monitor v2 context, per-monitor context,
// SetProcessDpiAwareness(per monitor), SetProcessDPIAware. Once per process, before any window;
// later calls do nothing.
void declare_dpi_awareness();

unsigned window_dpi(HWND window);
unsigned monitor_dpi(HMONITOR monitor);
// The outer rectangle a client rectangle needs under `style` at `dpi`, with room for a one-line
// menu bar when `menu`.
bool adjust_window_rect(RECT& rect, DWORD style, DWORD ex_style, unsigned dpi, bool menu = false);

}  // namespace quillmar::platform::win32
