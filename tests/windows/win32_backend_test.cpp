// The Win32 backend under a real message loop: run under Wine on a virtual display with a window
// manager (tests/windows/run_backend_test.sh), or on Windows. The main thread runs the backend's
// event loop; a driver thread plays the core's worker threads, posting work to the main thread
// and waiting for conditions there, as the window operations do. Ends with "N passed, M failed".
// One file of about 1200 lines: the checks share one window and one running loop, in order, and
// read best as one story; each group of checks is its own function.
//
// Environment: QUILLMAR_TEST_LINK_RECORD names the file (Z:\... under Wine) that the recording
// link handler writes each link it is handed to; without it the link test checks the shell
// request's arguments only. QUILLMAR_TEST_INPUT names the file through which the test asks the
// script to run xdotool (clicks on menu items, key presses); the menu checks that click and press
// keys fail without it.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/profile_lock.h"
#include "platform/win32/keyboard_shortcuts.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_platform.h"

namespace {

using namespace quillmar::platform;
using namespace std::chrono_literals;
using quillmar::platform::win32::NativeWindow;
using quillmar::platform::win32::Win32Platform;

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what, const std::string& detail = {}) {
  if (ok) {
    ++passed;
    std::printf("ok    %s\n", what.c_str());
  } else {
    ++failed;
    std::printf("FAIL  %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  }
  std::fflush(stdout);
}

std::string text(const PhysicalSize& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}
std::string text(const PhysicalPosition& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y);
}
std::string text(const Rect& r) {
  return text(r.position) + " " + text(r.size);
}

// What the window told the core, in order (main thread only).
struct Recorder {
  std::vector<WindowEvent> events;
  int close_requests = 0;
  int destroyed = 0;
  std::vector<uint64_t> menu_items;  // serials of the items chosen

  // The events of one kind, from the `from`th event on.
  template <class T>
  std::vector<T> all(size_t from = 0) const {
    std::vector<T> out;
    for (size_t i = from; i < events.size(); ++i)
      if (auto* v = std::get_if<T>(&events[i])) out.push_back(*v);
    return out;
  }
};

WebViewHandlers recording(Recorder& r) {
  WebViewHandlers h;
  h.on_window_event = [&r](WindowEvent e) { r.events.push_back(std::move(e)); };
  h.on_close_requested = [&r] { ++r.close_requests; };
  h.on_destroyed = [&r] { ++r.destroyed; };
  h.on_menu_item = [&r](uint64_t serial) { r.menu_items.push_back(serial); };
  return h;
}

WindowSpec main_desc(std::string title) {
  WindowSpec desc;
  desc.label = "main";
  desc.title = std::move(title);
  desc.width = 1280;
  desc.height = 720;
  desc.fullscreen = true;
  return desc;
}

// The driver's view of the main thread.
class Driver {
 public:
  explicit Driver(EventLoop& loop) : loop_(loop) {}

  // Runs `work` on the main thread and waits for its result.
  template <class F>
  auto on_main(F work) -> decltype(work()) {
    using R = decltype(work());
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    const bool posted = loop_.post([promise, work = std::move(work)]() mutable {
      if constexpr (std::is_void_v<R>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    if (!posted) throw std::runtime_error("the loop has ended");
    return future.get();
  }

  // Waits until `condition` holds on the main thread; false after `limit`.
  bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (on_main([&] { return condition(); })) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);  // polling interval, not a wait for an outcome
    }
  }

 private:
  EventLoop& loop_;
};

// An HDROP as the shell hands one over: DROPFILES, then the wide paths, each ended by a zero,
// and a final zero.
HGLOBAL make_drop(const std::vector<std::wstring>& paths, POINT at) {
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = at;
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(drop + 1);
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), out);
    out += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

// ---- the checks, on the driver thread ----------------------------------------------------

void event_loop_checks(Driver& d, EventLoop& loop) {
  // Tasks from several threads keep each thread's order, and all run.
  constexpr int kThreads = 4, kTasks = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i) loop.post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  for (auto& p : posters) p.join();
  d.on_main([] {});  // after every task posted before it
  bool ordered = true;
  for (const auto& s : seen) {
    ordered = ordered && s.size() == kTasks;
    for (int i = 0; ordered && i < kTasks; ++i) ordered = s[i] == i;
  }
  check(ordered, "posted tasks from four threads all run, each thread's in order");

  // A task that runs a modal loop (a dialog, a drag) does not hold up the tasks queued behind
  // it: they run inside that loop.
  std::atomic<bool> released{false}, nested_done{false};
  const DWORD main_id = d.on_main([] { return GetCurrentThreadId(); });
  loop.post([&] {
    MSG msg;
    while (!released && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    nested_done = true;
  });
  loop.post([&] { released = true; });
  bool through = false;
  for (int i = 0; i < 250 && !(through = nested_done.load()); ++i)
    std::this_thread::sleep_for(20ms);
  if (!through) {
    released = true;  // let the stuck loop go, so the rest of the test can run
    PostThreadMessageW(main_id, WM_NULL, 0, 0);
  }
  check(through, "tasks queued behind a task that runs a modal loop run inside that loop");
  d.on_main([] {});

  check(!loop.can_run_now(), "can_run_now is false off the main thread");
  check(d.on_main([&] { return loop.can_run_now(); }),
        "can_run_now is true on the main thread with nothing queued");

  // Timers run on the main thread, not before their delay; a cancelled one never runs.
  std::atomic<bool> ran{false}, cancelled_ran{false};
  std::atomic<DWORD> timer_thread{0};
  const auto start = std::chrono::steady_clock::now();
  std::atomic<int64_t> elapsed_ms{0};
  d.on_main([&] {
    loop.run_after(60ms, [&] {
      elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
      timer_thread = GetCurrentThreadId();
      ran = true;
    });
    const auto id = loop.run_after(30ms, [&] { cancelled_ran = true; });
    loop.cancel_timer(id);
  });
  check(d.wait_for([&] { return ran.load(); }), "a timer runs");
  check(elapsed_ms >= 60, "a timer runs no sooner than its delay",
        std::to_string(elapsed_ms) + " ms");
  check(timer_thread == d.on_main([] { return GetCurrentThreadId(); }),
        "a timer runs on the main thread");
  d.on_main([] {});
  check(!cancelled_ran, "a cancelled timer does not run (its time has passed)");
}

void dpi_and_monitor_checks(Driver& d, Platform& platform) {
  using GetContextFn = HANDLE(WINAPI*)();
  using AwarenessFn = int(WINAPI*)(HANDLE);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto get_context = reinterpret_cast<GetContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  auto awareness = reinterpret_cast<AwarenessFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (get_context && awareness) {
    const int a = d.on_main([&] { return awareness(get_context()); });
    check(a == 2, "the process is per-monitor DPI aware", "awareness " + std::to_string(a));
  } else {
    check(d.on_main([] { return IsProcessDPIAware() != FALSE; }), "the process is DPI aware");
  }

  auto monitors = d.on_main([&] { return platform.monitors(); });
  check(monitors.ok() && monitors->size() == 1, "one monitor on the virtual display");
  if (!monitors.ok() || monitors->empty()) return;
  const MonitorInfo& m = monitors->front();
  check(m.bounds == Rect{{0, 0}, {1920, 1080}}, "the monitor covers the 1920x1080 screen",
        text(m.bounds));
  check(m.work_area.size.width > 0 && m.work_area.size.height > 0 &&
            m.work_area.left() >= m.bounds.left() && m.work_area.bottom() <= m.bounds.bottom(),
        "the work area lies within the monitor", text(m.work_area));
  check(m.scale_factor == 1.0, "scale factor 1 at 96 DPI", std::to_string(m.scale_factor));
  check(m.name && !m.name->empty(), "the monitor has the system's device name",
        m.name.value_or("(none)"));
  auto primary = d.on_main([&] { return platform.primary_monitor(); });
  check(primary.ok() && *primary && **primary == m, "the primary monitor is that one");
  auto cursor = d.on_main([&] { return platform.cursor_position(); });
  check(cursor.ok() &&
            m.bounds.contains(static_cast<int64_t>(cursor->x), static_cast<int64_t>(cursor->y)),
        "the cursor position lies on the screen");
}

void window_checks(Driver& d, Platform& platform, NativeWindow& w, Recorder& r) {
  const Rect screen{{0, 0}, {1920, 1080}};
  check(d.wait_for([&] {
    return w.is_fullscreen() && Rect{w.outer_position(), w.outer_size()} == screen;
  }),
        "opens in full screen over the whole monitor", d.on_main([&] {
          return text(Rect{w.outer_position(), w.outer_size()});
        }));
  check(d.on_main([&] {
    return w.inner_size() == PhysicalSize{1920, 1080} && !w.is_decorated();
  }),
        "full screen is borderless: the client area is the monitor");
  check(d.on_main([&] { return w.title(); }) == "Quillmar test", "the title");
  check(d.on_main([&] { return w.scale_factor(); }) == 1.0, "the window's scale factor");
  check(d.on_main([&] {
    return w.is_visible() && w.is_enabled() && w.is_resizable() && w.is_maximizable() &&
           w.is_minimizable() && w.is_closable() && !w.is_always_on_top() && !w.is_minimized() &&
           !w.is_maximized();
  }),
        "the window's flags as made");
  check(d.on_main([&] { return SendMessageW(w.handle(), WM_GETICON, ICON_BIG, 0) != 0; }),
        "the window has the icon made from RGBA");
  check(d.on_main([&] { return w.theme(); }) == Theme::Light, "a fresh prefix's theme is light");
  check(!d.on_main([&] { return w.has_webview(); }) && !d.on_main([&] {
    return w.evaluate_script("1").ok();
  }) && !d.on_main([&] { return w.webview_bounds().ok(); }),
        "no web view yet: scripts and bounds fail");
  check(d.on_main([&] {
    RECT host{};
    GetClientRect(w.webview_host(), &host);
    return host.right == 1920 && host.bottom == 1080;
  }),
        "the web view host covers the client area");

  // Leaving full screen gives the 1280x720 client area and the frame back.
  size_t mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] { w.set_fullscreen(false); });
  check(d.wait_for([&] {
    return !w.is_fullscreen() && w.inner_size() == PhysicalSize{1280, 720};
  }),
        "leaving full screen gives a 1280x720 client area",
        d.on_main([&] { return text(w.inner_size()); }));
  check(d.on_main([&] { return w.is_decorated() && w.outer_size().height > 720u; }),
        "out of full screen the window has its frame",
        d.on_main([&] { return text(w.outer_size()); }));
  check(d.on_main([&] {
    return std::ranges::any_of(r.all<Resized>(mark), [](const Resized& e) {
      return e.inner_size == PhysicalSize{1280, 720};
    });
  }),
        "a Resized event told the core of 1280x720");
  check(d.on_main([&] {
    RECT host{};
    GetClientRect(w.webview_host(), &host);
    return host.right == 1280 && host.bottom == 720;
  }),
        "the web view host follows the client area");
  const auto frame = d.on_main([&] { return w.visible_frame_bounds(); });
  std::printf("note  visible frame bounds: %s\n", frame ? text(*frame).c_str() : "none");

  // set_inner_size: the client area, whatever the frame.
  mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] { w.set_inner_size({800, 600}); });
  check(d.wait_for([&] {
    return w.inner_size() == PhysicalSize{800, 600};
  }),
        "set_inner_size gives that client area", d.on_main([&] { return text(w.inner_size()); }));
  check(d.on_main([&] {
    return std::ranges::any_of(r.all<Resized>(mark), [](const Resized& e) {
      return e.inner_size == PhysicalSize{800, 600};
    });
  }),
        "and a Resized event");

  // set_outer_position and a placement computed from the frame (the core's centring).
  mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] { w.set_outer_position({100, 120}); });
  check(d.wait_for([&] {
    return w.outer_position() == PhysicalPosition{100, 120};
  }),
        "set_outer_position moves the frame's corner",
        d.on_main([&] { return text(w.outer_position()); }));
  check(d.wait_for([&] {
    return std::ranges::any_of(r.all<Moved>(mark), [](const Moved& e) {
      return e.position == PhysicalPosition{100, 120};
    });
  }),
        "and a Moved event");
  check(d.on_main([&] {
    const PhysicalPosition inner = w.inner_position(), outer = w.outer_position();
    return inner.x > outer.x && inner.y > outer.y;
  }),
        "the client area's corner lies inside the frame");
  auto work = d.on_main([&] { return platform.monitors(); });
  const Rect wa = work.ok() && !work->empty() ? work->front().work_area : screen;
  PhysicalPosition centre;
  d.on_main([&] {
    w.place([&](const Rect& f, const std::optional<Rect>& visible) {
      const int64_t height = visible ? visible->size.height : f.size.height;
      centre = {static_cast<int32_t>((int64_t{wa.size.width} - f.size.width) / 2 + wa.left()),
                static_cast<int32_t>((int64_t{wa.size.height} - height) / 2 + wa.top())};
      return std::optional<PhysicalPosition>(centre);
    });
  });
  check(d.wait_for([&] { return w.outer_position() == centre; }),
        "a placement moves the window where it says", text(centre));

  // Full screen and back returns the same frame. Under Wine the X window manager may still answer
  // earlier moves (its answers carry no tie to the request); the frame is read once it has kept
  // still for a while.
  Rect before = d.on_main([&] { return Rect{w.outer_position(), w.outer_size()}; });
  for (int still = 0, i = 0; still < 10 && i < 150; ++i) {
    std::this_thread::sleep_for(20ms);  // one poll of the settling window, not an outcome
    const Rect now = d.on_main([&] { return Rect{w.outer_position(), w.outer_size()}; });
    still = now == before ? still + 1 : 0;
    before = now;
  }
  d.on_main([&] { w.set_fullscreen(true); });
  check(d.wait_for([&] { return w.is_fullscreen() && w.inner_size() == screen.size; }),
        "full screen again", d.on_main([&] {
          return text(Rect{w.outer_position(), w.outer_size()});
        }));
  d.on_main([&] { w.set_fullscreen(false); });
  check(d.wait_for([&] {
    return !w.is_fullscreen() && Rect{w.outer_position(), w.outer_size()} == before;
  }),
        "leaving it restores the frame from before", d.on_main([&] {
          return text(Rect{w.outer_position(), w.outer_size()});
        }));

  // A size requested in full screen is the one the window gets back.
  d.on_main([&] {
    w.set_fullscreen(true);
    w.set_inner_size({1000, 700});
    w.set_fullscreen(false);
  });
  check(d.wait_for([&] {
    return !w.is_fullscreen() && w.inner_size() == PhysicalSize{1000, 700};
  }),
        "a size set during full screen applies when it ends",
        d.on_main([&] { return text(w.inner_size()); }));

  // Maximise, then a size request leaves the maximised state first.
  d.on_main([&] { w.set_maximized(true); });
  check(d.wait_for([&] { return w.is_maximized(); }), "set_maximized maximises");
  d.on_main([&] { w.set_inner_size({900, 500}); });
  check(d.wait_for([&] {
    return !w.is_maximized() && w.inner_size() == PhysicalSize{900, 500};
  }),
        "a size request restores a maximised window first",
        d.on_main([&] { return text(w.inner_size()); }));

  // Worker threads posting window changes while the window answers: every request is applied in
  // the order the main thread received it, and the last one posted wins.
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const uint32_t width = 600 + static_cast<uint32_t>(t * 100 + i);
        platform.loop().post([&w, width] { w.set_inner_size({width, 400}); });
        if (i % 10 == 0) platform.loop().post([&w] { w.set_outer_position({50, 60}); });
      }
    });
  }
  for (auto& t : workers) t.join();
  d.on_main([&] { w.set_inner_size({1111, 555}); });
  check(d.wait_for([&] {
    return w.inner_size() == PhysicalSize{1111, 555};
  }),
        "after requests posted from three threads the last one stands",
        d.on_main([&] { return text(w.inner_size()); }));
  check(d.wait_for([&] {
    return w.outer_position() == PhysicalPosition{50, 60};
  }),
        "and the position they asked for", d.on_main([&] { return text(w.outer_position()); }));
}

void event_checks(Driver& d, EventLoop& loop, NativeWindow& w, Recorder& r) {
  // Theme: the system setting changes and the system says so.
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER,
                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0, nullptr,
                  0, KEY_SET_VALUE, nullptr, &key, nullptr);
  DWORD dark = 0;
  RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dark),
                 sizeof dark);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 2000,
                      &answer);
  check(d.wait_for([&] {
    auto themes = r.all<ThemeChanged>();
    return !themes.empty() && themes.back().theme == Theme::Dark && w.theme() == Theme::Dark;
  }),
        "a theme change in the system setting reaches the core as ThemeChanged dark");
  RegDeleteValueW(key, L"AppsUseLightTheme");
  RegCloseKey(key);

  // A scale change as the system announces it (Wine has one display at 96 DPI, so the message is
  // sent here): the window takes the suggested rectangle and the core hears the new scale.
  size_t scale_mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] {
    RECT suggested{200, 150, 200 + 1000, 150 + 700};
    SendMessageW(w.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
  });
  // Waited for: the X window manager may still answer an earlier move late (see the README), and
  // Wine then reports a size in between.
  check(d.wait_for([&] {
    auto scales = r.all<ScaleChanged>(scale_mark);
    return scales.size() == 1 && scales[0].scale_factor == 1.5 &&
           scales[0].inner_size == w.inner_size() &&
           Rect{w.outer_position(), w.outer_size()} == Rect{{200, 150}, {1000, 700}};
  }),
        "WM_DPICHANGED applies the suggested rectangle and reports the new scale", d.on_main([&] {
          auto scales = r.all<ScaleChanged>(scale_mark);
          std::string detail = text(Rect{w.outer_position(), w.outer_size()}) + ", " +
                               std::to_string(scales.size()) + " scale changes";
          if (!scales.empty()) {
            detail += ", the first " + std::to_string(scales[0].scale_factor) + " with inner " +
                      std::to_string(scales[0].inner_size.width) + "x" +
                      std::to_string(scales[0].inner_size.height) + " against " +
                      std::to_string(w.inner_size().width) + "x" +
                      std::to_string(w.inner_size().height);
          }
          return detail;
        }));

  // Files dropped by the shell.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring a = std::wstring(temp) + L"dropped a.txt",
                     b = std::wstring(temp) + L"b\u00e9.png";
  PostMessageW(w.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({a, b}, {40, 30})), 0);
  check(d.wait_for([&] { return !r.all<Drag>().empty(); }), "a shell drop is reported");
  auto drags = d.on_main([&] { return r.all<Drag>(); });
  if (!drags.empty()) {
    const Drag& drag = drags.back();
    using quillmar::platform::win32::narrow;
    check(drag.phase == DragPhase::Drop && drag.source == DragSource::Window &&
              drag.paths == std::vector<std::string>{narrow(a), narrow(b)} &&
              drag.position == PhysicalPosition{40, 30},
          "as a Drop with its paths (UTF-8) and position");
  }

  // Focus: another window takes it, present() brings this one back.
  Recorder other_events;
  std::unique_ptr<NativeWindow> other;
  size_t mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] {
    other = std::make_unique<NativeWindow>(loop, recording(other_events));
    WindowSpec desc = main_desc("Other");
    desc.fullscreen = false;
    desc.width = 300;
    desc.height = 200;
    (void)other->create(desc);
  });
  check(d.wait_for([&] { return other->is_focused() && !w.is_focused(); }),
        "a new window takes the focus");
  check(d.on_main([&] {
    return std::ranges::any_of(r.all<FocusChanged>(mark),
                               [](const FocusChanged& e) { return !e.focused; });
  }),
        "the first window reports FocusChanged false");
  // The window manager may focus the new window only after Wine did (it maps it later): a late
  // focus change takes the front back, and the window is presented again, as a second start of
  // the launcher would do.
  mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] { w.present(); });
  check(d.wait_for([&] {
    if (!w.is_focused()) w.present();
    return w.is_focused() &&
           std::ranges::any_of(r.all<FocusChanged>(mark), [](const auto& e) { return e.focused; });
  }),
        "present() brings it back with FocusChanged true");

  // Close: a request reaches the core and is held; only destroy() ends the window.
  d.on_main([&] { other->request_close(); });
  check(d.wait_for([&] { return other_events.close_requests == 1; }),
        "request_close reaches on_close_requested");
  check(d.on_main([&] {
    return other->handle() && IsWindow(other->handle()) && other_events.destroyed == 0;
  }),
        "the request is held: the window stays");
  d.on_main([&] { other->destroy(); });
  check(d.on_main([&] { return other_events.destroyed == 1 && !other->handle(); }),
        "destroy() ends it and on_destroyed follows");
  d.on_main([&] { other.reset(); });
}

// A drag source and its data, as another program offers files: the drag drops (or is cancelled)
// when the driver says so, at the next turn of the system's drag loop.
class TestDrag final : public IDropSource, public IDataObject {
 public:
  explicit TestDrag(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
  std::atomic<bool> drop{false};
  std::atomic<bool> cancel{false};

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
    } else if (id == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Lives on the test's stack for the length of the drag.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    if (cancel) return DRAGDROP_S_CANCEL;
    return drop ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = make_drop(paths_, {0, 0});
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::vector<std::wstring> paths_;
};

// Files dragged over the window: the system's drag loop runs in a task on the main thread (as it
// would in the source program), the driver moves the mouse. The driver's own tasks reach the
// main thread inside that modal loop.
void drag_checks(Driver& d, EventLoop& loop, NativeWindow& w, Recorder& r) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"dragged.txt";
  const POINT inside = d.on_main([&] {
    POINT p{100, 80};
    ClientToScreen(w.handle(), &p);
    return p;
  });
  const POINT outside{inside.x - 150, inside.y - 120};  // left of and above the window

  // Moves the mouse a pixel to and fro at `at` until `seen` holds on the main thread.
  auto move_until = [&](POINT at, const std::function<bool()>& seen) {
    for (int i = 0; i < 150; ++i) {
      SetCursorPos(at.x + (i % 2), at.y);
      if (d.on_main([&] { return seen(); })) return true;
      std::this_thread::sleep_for(20ms);  // one mouse step, not a wait for an outcome
    }
    return false;
  };
  auto phases_since = [&](size_t mark) {
    std::vector<DragPhase> out;
    for (const Drag& drag : r.all<Drag>(mark)) out.push_back(drag.phase);
    return out;
  };
  auto has = [](const std::vector<DragPhase>& phases, DragPhase phase) {
    return std::ranges::find(phases, phase) != phases.end();
  };
  auto drag_once = [&](TestDrag& drag, const std::function<void()>& steer) {
    SetCursorPos(inside.x, inside.y);
    auto finished = std::make_shared<std::promise<void>>();
    auto future = finished->get_future();
    loop.post([&drag, finished] {
      DWORD effect = 0;
      DoDragDrop(static_cast<IDataObject*>(&drag), static_cast<IDropSource*>(&drag),
                 DROPEFFECT_COPY, &effect);
      finished->set_value();
    });
    steer();
    drag.cancel = !drag.drop;
    for (int i = 0; i < 250 && future.wait_for(20ms) != std::future_status::ready; ++i) {
      SetCursorPos(inside.x + (i % 2), outside.y);
    }
    return future.wait_for(0ms) == std::future_status::ready;
  };

  size_t mark = d.on_main([&] { return r.events.size(); });
  TestDrag into({file});
  const bool ended = drag_once(into, [&] {
    check(move_until(inside, [&] { return has(phases_since(mark), DragPhase::Over); }),
          "a file drag over the window is reported as Enter, then Over");
    into.drop = true;
    check(move_until(inside, [&] { return has(phases_since(mark), DragPhase::Drop); }),
          "and dropping it as Drop");
  });
  check(ended, "the drag loop ended");
  auto drags = d.on_main([&] { return r.all<Drag>(mark); });
  using quillmar::platform::win32::narrow;
  const bool enter_first = !drags.empty() && drags.front().phase == DragPhase::Enter &&
                           drags.front().paths == std::vector<std::string>{narrow(file)};
  check(enter_first, "Enter comes first, with the dragged file's path");
  if (!drags.empty() && drags.back().phase == DragPhase::Drop) {
    check(drags.back().paths == std::vector<std::string>{narrow(file)} &&
              std::abs(drags.back().position.x - 100) <= 1 && drags.back().position.y == 80,
          "the Drop carries the path and the position in the client area",
          text(drags.back().position));
  }

  mark = d.on_main([&] { return r.events.size(); });
  TestDrag away({file});
  drag_once(away, [&] {
    check(move_until(inside, [&] { return has(phases_since(mark), DragPhase::Enter); }),
          "a second drag enters");
    check(move_until(outside, [&] { return has(phases_since(mark), DragPhase::Leave); }),
          "and leaving the window is reported as Leave");
  });
  check(!has(d.on_main([&] { return phases_since(mark); }), DragPhase::Drop),
        "a drag that left drops nothing here");
}

// Asks the script that runs this test to run xdotool with `args` (QUILLMAR_TEST_INPUT names the
// file it watches) and waits until it has; false without the script.
bool xdotool(const std::string& args) {
  const char* request = std::getenv("QUILLMAR_TEST_INPUT");
  if (!request) return false;
  const std::filesystem::path path(request), pending(std::string(request) + ".new");
  std::ofstream(pending, std::ios::binary) << args << "\n";  // "\n" alone: the script is Unix
  std::filesystem::rename(pending, path);  // whole: the script never reads half a request
  for (int i = 0; i < 500 && std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(20ms);  // polling interval, not a wait for an outcome
  }
  return !std::filesystem::exists(path);
}

POINT centre(const RECT& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool click_at(POINT p) {
  return xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

// The context menu the system shows (its window class), or null.
HWND open_menu_window() {
  HWND found = FindWindowW(L"#32768", nullptr);
  return found && IsWindowVisible(found) ? found : nullptr;
}

// Waits, on the driver thread alone, for `condition`: a context menu's modal loop holds the
// main thread meanwhile.
bool wait_here(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);  // polling interval, not a wait for an outcome
  }
  return true;
}

struct ItemState {
  std::wstring text;
  UINT state = 0;
  HBITMAP bitmap = nullptr;
};

ItemState item_state(HMENU menu, UINT position) {
  wchar_t buffer[128] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP;
  info.dwTypeData = buffer;
  info.cch = 127;
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
  return {buffer, info.fState, info.hbmpItem};
}

MenuItemLook item(uint64_t serial, std::string text, MenuItemRole role = MenuItemRole::Normal) {
  MenuItemLook look;
  look.serial = serial;
  look.text = std::move(text);
  look.role = role;
  return look;
}

// Shortcuts as accelerator-table entries and as the text after a menu label.
void shortcut_checks() {
  using quillmar::platform::win32::accelerator_entry;
  using quillmar::platform::win32::shortcut_label;
  struct Case {
    Accelerator shortcut;
    std::wstring label;
    WORD key;    // 0: no entry
    BYTE flags;  // beyond FVIRTKEY
  };
  const Case cases[] = {
      {{kModShift | kModAlt, "K"}, L"Alt+Shift+K", 'K', FALT | FSHIFT},
      {{kModControl, "Q"}, L"Ctrl+Q", 'Q', FCONTROL},
      {{0, "F11"}, L"F11", VK_F11, 0},
      {{kModControl, "Minus"}, L"Ctrl+-", VK_OEM_MINUS, FCONTROL},
      {{kModControl, "7"}, L"Ctrl+7", '7', FCONTROL},
      {{0, "NumpadAdd"}, L"Num +", VK_ADD, 0},
      {{kModControl | kModShift, "PageDown"}, L"Ctrl+Shift+PgDn", VK_NEXT, FCONTROL | FSHIFT},
      {{kModSuper, "K"}, L"Win+K", 0, 0},  // accelerator tables have no Windows key
  };
  for (const auto& c : cases) {
    const auto entry = accelerator_entry(c.shortcut, 9);
    const bool entry_ok = c.key ? entry && entry->key == c.key && entry->cmd == 9 &&
                                      entry->fVirt == (FVIRTKEY | c.flags)
                                : !entry;
    const std::string label = quillmar::platform::win32::narrow(shortcut_label(c.shortcut));
    check(entry_ok && shortcut_label(c.shortcut) == c.label,
          "the shortcut " + quillmar::platform::win32::narrow(c.label) + " as entry and label",
          label);
  }
}

// The window's menus: a bar with a File submenu and a Go item, a context menu, the standard
// items' actions. Items are clicked and shortcuts pressed by xdotool, as a player would.
void menu_checks(Driver& d, EventLoop& loop, NativeWindow& w, Recorder& r) {
  enum : uint64_t {
    kFile = 100,
    kOpen,
    kSeparator,
    kCheck,
    kDisabled,
    kIcon,
    kGo,
    kFirst,
    kSecond
  };
  MenuItemLook open = item(kOpen, "&Open");
  open.accelerator = Accelerator{kModControl | kModShift, "K"};
  MenuItemLook checked = item(kCheck, "&Check", MenuItemRole::Check);
  checked.checked = true;
  MenuItemLook disabled = item(kDisabled, "&Disabled");
  disabled.enabled = false;
  // 32x32 of half-transparent red: drawn at 16x16, premultiplied.
  auto pixels = std::make_shared<MenuIcon>();
  pixels->width = pixels->height = 32;
  for (int i = 0; i < 32 * 32; ++i) pixels->rgba += std::string("\xff\x00\x00\x80", 4);
  MenuItemLook with_icon = item(kIcon, "&Icon");
  with_icon.icon = pixels;
  MenuItemLook file = item(kFile, "&File", MenuItemRole::Submenu);
  file.items = {open, item(kSeparator, "", MenuItemRole::Separator), checked, disabled, with_icon};
  MenuLook bar{{file, item(kGo, "&Go")}};

  d.on_main([&] {
    w.set_fullscreen(false);
    w.present();
  });
  check(d.wait_for([&] { return !w.is_fullscreen() && !w.is_minimized() && w.is_visible(); }),
        "menus: the window is shown with its frame");
  const PhysicalSize before = d.on_main([&] { return w.inner_size(); });
  const size_t mark = d.on_main([&] { return r.events.size(); });
  d.on_main([&] { w.menus().set_menu_bar(bar); });
  uint32_t height = 0;
  check(d.wait_for([&] {
    const PhysicalSize now = w.inner_size();
    height = w.menus().menu_bar_height();
    return height > 0 && now.width == before.width && now.height + height == before.height;
  }),
        "a menu bar shrinks the client area by menu_bar_height()",
        std::to_string(height) + ", " + text(before) + " -> " +
            d.on_main([&] { return text(w.inner_size()); }));
  check(d.on_main([&] {
    RECT host{};
    GetClientRect(w.webview_host(), &host);
    auto resized = r.all<Resized>(mark);
    const PhysicalSize host_size{static_cast<uint32_t>(host.right),
                                 static_cast<uint32_t>(host.bottom)};
    return host_size == w.inner_size() && !resized.empty() &&
           resized.back().inner_size == w.inner_size();
  }),
        "the web view's child fills what is left, and the core hears the new size");

  // What the bar holds, read back from the system.
  const HMENU menu = d.on_main([&] { return GetMenu(w.handle()); });
  const HMENU file_menu = GetSubMenu(menu, 0);
  check(menu && file_menu && GetMenuItemCount(menu) == 2 && GetMenuItemCount(file_menu) == 5,
        "the bar holds File (a submenu of five) and Go");
  const ItemState open_state = item_state(file_menu, 0);
  check(open_state.text == L"&Open\tCtrl+Shift+K",
        "a label keeps its & mnemonic, the shortcut follows a tab",
        quillmar::platform::win32::narrow(open_state.text));
  check((GetMenuState(file_menu, 1, MF_BYPOSITION) & MF_SEPARATOR) != 0, "a separator");
  check((item_state(file_menu, 2).state & MFS_CHECKED) != 0, "a checked item is checked");
  check((item_state(file_menu, 3).state & MFS_DISABLED) != 0 &&
            (item_state(file_menu, 0).state & MFS_DISABLED) == 0,
        "a disabled item is disabled, the others are not");
  DIBSECTION dib{};
  const HBITMAP bitmap = item_state(file_menu, 4).bitmap;
  const bool is_dib = bitmap && GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib;
  const auto* first = is_dib ? static_cast<const uint8_t*>(dib.dsBm.bmBits) : nullptr;
  check(is_dib && dib.dsBm.bmWidth == 16 && dib.dsBm.bmHeight == 16 && dib.dsBm.bmBitsPixel == 32 &&
            first && first[0] == 0 && first[1] == 0 && first[2] == 0x80 && first[3] == 0x80,
        "an icon is a 16x16 32-bit premultiplied bitmap of its pixels");

  // Chosen by the user: a click on the bar's Go, a click in the File menu, the shortcut.
  auto chosen = [&](uint64_t serial) { return std::ranges::count(r.menu_items, serial); };
  RECT place{};
  GetMenuItemRect(w.handle(), menu, 1, &place);
  check(click_at(centre(place)) && d.wait_for([&] { return chosen(kGo) == 1; }),
        "a click on a bar item at its place delivers its serial",
        std::to_string(place.left) + "," + std::to_string(place.top));
  GetMenuItemRect(w.handle(), menu, 0, &place);
  const bool opened = click_at(centre(place)) && wait_here([] { return open_menu_window(); });
  check(opened, "a click on File opens its menu");
  if (opened) {
    wait_here([&] { return GetMenuItemRect(nullptr, file_menu, 0, &place) && place.right > 0; });
    check(click_at(centre(place)) && d.wait_for([&] { return chosen(kOpen) == 1; }),
          "a click on its Open item delivers Open's serial");
  }
  // Pressed again if lost: the X focus may still sit on the menu that just closed. A click in
  // the client area first gives the keyboard back to the window.
  const RECT client = d.on_main([&] {
    RECT r{};
    GetWindowRect(w.webview_host(), &r);
    return r;
  });
  click_at(centre(client));
  bool pressed = false;
  for (int i = 0; i < 5 && !pressed; ++i) {
    pressed = xdotool(
                  "search --onlyvisible --name '^Quillmar test$' windowactivate --sync "
                  "key --clearmodifiers ctrl+shift+k") &&
              d.wait_for([&] { return chosen(kOpen) >= 2; }, 2000ms);
  }
  check(pressed, "Ctrl+Shift+K, Open's shortcut, delivers Open's serial");

  // State changes in place.
  MenuItemLook renamed = item(kOpen, "&Open file");
  MenuItemLook unchecked = checked;
  unchecked.checked = false;
  d.on_main([&] {
    w.menus().update_item(renamed);
    w.menus().update_item(unchecked);
  });
  check(item_state(file_menu, 0).text == L"&Open file" &&
            (item_state(file_menu, 2).state & MFS_CHECKED) == 0,
        "update_item changes the text, drops the shortcut and the check in place",
        quillmar::platform::win32::narrow(item_state(file_menu, 0).text));

  // A context menu at a position from the web view's top-left corner, item chosen by a click.
  MenuLook context{{item(kFirst, "&First"), item(kSecond, "&Second")}};
  const POINT origin = d.on_main([&] {
    POINT p{0, 0};
    ClientToScreen(w.webview_host(), &p);
    return p;
  });
  loop.post([&] { w.menus().popup(context, PhysicalPosition{40, 30}); });
  HWND shown = nullptr;
  check(wait_here([&] { return (shown = open_menu_window()) != nullptr; }),
        "popup opens a context menu");
  if (shown) {
    RECT at{};
    GetWindowRect(shown, &at);
    check(at.left == origin.x + 40 && at.top == origin.y + 30,
          "its top-left corner at the position, from the web view's corner",
          std::to_string(at.left) + "," + std::to_string(at.top));
    const auto context_menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
    RECT second{};
    check(context_menu && GetMenuItemRect(nullptr, context_menu, 1, &second) &&
              click_at(centre(second)) && wait_here([] { return !open_menu_window(); }) &&
              d.wait_for([&] { return chosen(kSecond) == 1 && chosen(kFirst) == 0; }),
          "a click on its second item delivers that item's serial");
  }

  // The standard items' actions: the edit messages to the focused control, an about box.
  HWND edit = d.on_main([&] {
    HWND e = CreateWindowExW(0, L"EDIT", L"hello", WS_CHILD | WS_VISIBLE, 0, 0, 200, 24,
                             w.webview_host(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(e);
    w.menus().run_editing_command(EditingCommand::SelectAll);
    w.menus().run_editing_command(EditingCommand::Cut);
    return e;
  });
  check(d.on_main([&] { return GetWindowTextLengthW(edit) == 0; }),
        "Select All then Cut empties the focused edit control");
  d.on_main([&] { w.menus().run_editing_command(EditingCommand::Undo); });
  check(d.on_main([&] {
    wchar_t buffer[16] = {};
    GetWindowTextW(edit, buffer, 16);
    return std::wstring(buffer) == L"hello";
  }),
        "and Undo brings its text back");
  d.on_main([&] { DestroyWindow(edit); });

  AboutDialog about;
  about.name = "Quillmar";
  about.version = "0.1.0";
  about.authors = {"A. Author", "B. Author"};
  about.website = "https://quillmar.example/";
  loop.post([&] { w.menus().show_about_dialog(about); });
  HWND box = nullptr;
  check(wait_here([&] { return (box = FindWindowW(L"#32770", L"About Quillmar")) != nullptr; }),
        "the about item shows a box titled About and the name");
  if (box) {
    wchar_t body[512] = {};
    GetDlgItemTextW(box, 0xFFFF, body, 512);  // a message box's text
    check(std::wstring(body) ==
              L"Quillmar version 0.1.0\n\nAuthors: A. Author, B. Author\n\n"
              L"https://quillmar.example/",
          "holding the about data", quillmar::platform::win32::narrow(body));
    check(GetWindow(box, GW_OWNER) == w.handle(), "owned by the window");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    check(wait_here([&] { return !IsWindow(box); }), "and OK closes it");
  }

  d.on_main([&] { w.menus().minimize(); });
  check(d.wait_for([&] { return w.is_minimized(); }), "the minimise item minimises the window");
  // On a busy machine the window manager can lose the first restore of a minimised window
  // under Wine; asking again is what a player's second click would do.
  for (int attempt = 0; attempt < 3 && w.is_minimized(); ++attempt) {
    d.on_main([&] { w.present(); });
    d.wait_for([&] { return !w.is_minimized(); });
  }

  d.on_main([&] { w.menus().set_menu_bar(std::nullopt); });
  check(d.wait_for([&] {
    return !GetMenu(w.handle()) && w.menus().menu_bar_height() == 0 && w.inner_size() == before;
  }),
        "removing the bar gives the client area back",
        d.on_main([&] { return text(w.inner_size()); }));
}

// The user closes the window through the window manager: the script that runs this test
// presses Alt+F4 on it (xdotool) when asked through the file QUILLMAR_TEST_CLOSE_SIGNAL names.
void user_close_checks(Driver& d, NativeWindow& w, Recorder& r) {
  const int before = d.on_main([&] { return r.close_requests; });
  const char* signal = std::getenv("QUILLMAR_TEST_CLOSE_SIGNAL");
  if (signal) {
    std::ofstream(signal) << "close\n";
  } else {
    // Without the outside helper, the message the close button sends.
    PostMessageW(w.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  check(d.wait_for([&] { return r.close_requests > before; }, 20000ms),
        signal ? "Alt+F4 through the window manager reaches on_close_requested"
               : "SC_CLOSE reaches on_close_requested");
  if (signal) std::remove(signal);  // tells the helper pressing the keys that it arrived
  check(d.on_main([&] { return IsWindow(w.handle()) && r.destroyed == 0; }),
        "and the window stays until the core decides");
}

// Keeping the display awake sets the main thread's execution state, and letting go clears it.
// SetThreadExecutionState answers the state it replaces, so each setting is read back by
// putting it again.
void keep_awake_checks(Driver& d, Win32Platform& platform) {
  constexpr EXECUTION_STATE held = ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;
  auto& desktop = platform.win32_desktop();
  const EXECUTION_STATE while_held = d.on_main([&] {
    desktop.keep_awake(true);
    return SetThreadExecutionState(held);
  });
  check((while_held & held) == held, "keep_awake(true) holds the display and the system awake",
        std::to_string(while_held));
  const EXECUTION_STATE after = d.on_main([&] {
    desktop.keep_awake(false);
    return SetThreadExecutionState(ES_CONTINUOUS);
  });
  check(after == ES_CONTINUOUS, "keep_awake(false) lets them sleep again", std::to_string(after));
}

void desktop_checks(Win32Platform& platform) {
  using quillmar::platform::win32::quote_argument;
  using quillmar::platform::win32::ShellRequest;
  auto& desktop = platform.win32_desktop();
  // What reaches a named program's command line comes back as one argument.
  const std::vector<std::wstring> arguments = {
      L"https://example.com/a b", L"say \"hi\"", L"C:\\dir\\", L"a\\\\\"b", L"", L"tab\there"};
  for (const auto& argument : arguments) {
    int count = 0;
    const std::wstring line = L"prog.exe " + quote_argument(argument);
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    check(
        count == 2 && argv[1] == argument,
        "a program gets " + quillmar::platform::win32::narrow(argument) + " back as one argument");
    LocalFree(argv);
  }

  std::vector<ShellRequest> seen;
  std::mutex seen_mutex;
  desktop.observe = [&](const ShellRequest& request) {
    std::lock_guard lock(seen_mutex);
    seen.push_back(request);
  };
  const std::string link = "https://example.com/quillmar?a=1&b=%22x%22";
  std::optional<DesktopError> opened;
  std::thread worker([&] { opened = desktop.open_uri(link, std::nullopt); });
  worker.join();
  check(!seen.empty() && seen.back().verb.empty() &&
            seen.back().file == quillmar::platform::win32::widen(link) &&
            seen.back().parameters.empty(),
        "open_uri hands the link unchanged to the shell with the default verb");
  check(!opened, "the shell accepts an https link",
        opened ? opened->text + " (" + std::to_string(opened->code) + ")" : "");
  if (const char* record = std::getenv("QUILLMAR_TEST_LINK_RECORD")) {
    bool reached = false;
    std::string got;
    for (int i = 0; i < 250 && !reached; ++i) {
      std::ifstream in(record);
      std::getline(in, got);
      reached = got == link;
      if (!reached) std::this_thread::sleep_for(20ms);
    }
    check(reached, "the link reaches the desktop's handler unchanged", got);
  }
  std::thread with(
      [&] { opened = desktop.open_uri(link, std::string("C:\\windows\\no-such-browser.exe")); });
  with.join();
  check(!seen.empty() && seen.back().file == L"C:\\windows\\no-such-browser.exe" &&
            seen.back().parameters == quote_argument(quillmar::platform::win32::widen(link)),
        "a named program gets the link as its one argument");
  check(opened && opened->code == ERROR_FILE_NOT_FOUND, "a missing program is the shell's error",
        opened ? opened->text + " (" + std::to_string(opened->code) + ")" : "accepted");
  check(desktop.open_uri(std::string("https://x\0y", 11), std::nullopt).has_value(),
        "a link with a zero character is refused before the shell");
  desktop.observe = nullptr;

  // Showing files: a folder that the shell cannot name fails with the ITEMIDLIST text.
  auto missing = desktop.show_items("Q:\\no such drive\\dir", {"Q:\\no such drive\\dir\\f.txt"});
  check(missing.kind == ShowItemsOutcome::Kind::Failed &&
            missing.detail == "Failed to convert path 'Q:\\no such drive\\dir' to ITEMIDLIST",
        "a folder the shell cannot parse fails with the ITEMIDLIST text", missing.detail);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) / L"quillmar reveal";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / L"one.txt") << "1";
  std::ofstream(folder / L"two.txt") << "2";
  using quillmar::platform::win32::narrow;
  const std::string f = narrow(folder.wstring());
  auto gone = desktop.show_items(f, {f + "\\one.txt", f + "\\missing.txt"});
  check(gone.kind == ShowItemsOutcome::Kind::Failed &&
            gone.detail == "Failed to convert path '" + f + "\\missing.txt' to ITEMIDLIST",
        "an item the shell cannot parse fails with the ITEMIDLIST text", gone.detail);
  ShowItemsOutcome shown;
  std::thread reveal([&] { shown = desktop.show_items(f, {f + "\\one.txt", f + "\\two.txt"}); });
  reveal.join();
  check(
      shown.kind == ShowItemsOutcome::Kind::Shown || shown.kind == ShowItemsOutcome::Kind::Refused,
      "two files of one folder go to the shell's select request",
      shown.kind == ShowItemsOutcome::Kind::Refused ? "refused: " + shown.detail : "");
  std::printf("note  select-items request: %s\n",
              shown.kind == ShowItemsOutcome::Kind::Shown ? "accepted" : shown.detail.c_str());
}

void system_checks(Win32Platform& platform) {
  std::array<uint8_t, 32> a{}, b{};
  check(platform.random_bytes(a).ok() && platform.random_bytes(b).ok() && a != b &&
            a != std::array<uint8_t, 32>{},
        "random bytes from the system's source");

  auto local = platform.known_folder(KnownFolder::LocalData);
  check(local.ok() && local->ends_with("\\AppData\\Local") &&
            std::filesystem::is_directory(quillmar::platform::win32::widen(*local)),
        "LocalData is the LocalAppData known folder", local.ok() ? *local : local.message());
  auto roaming = platform.known_folder(KnownFolder::Data);
  check(roaming.ok() && roaming->ends_with("\\AppData\\Roaming"), "Data is RoamingAppData",
        roaming.ok() ? *roaming : roaming.message());
  auto home = platform.known_folder(KnownFolder::Home);
  check(home.ok() && local.ok() && local->starts_with(*home + "\\"), "Home holds LocalAppData",
        home.ok() ? *home : home.message());
  auto resources = platform.known_folder(KnownFolder::Resources);
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  check(resources.ok() && quillmar::platform::win32::widen(*resources) ==
                              std::filesystem::path(exe).parent_path().wstring(),
        "Resources is the executable's folder", resources.ok() ? *resources : "");
  auto temp = platform.known_folder(KnownFolder::Temp);
  check(temp.ok() && !temp->ends_with("\\"), "Temp without a trailing separator",
        temp.ok() ? *temp : "");
  check(!platform.known_folder(KnownFolder::Runtime).ok() &&
            !platform.known_folder(KnownFolder::Fonts).ok(),
        "no Runtime or Fonts folder on Windows");
  check(local.ok() && platform.data_home() == *local, "the profile goes under LocalAppData");
  auto cwd = platform.current_dir();
  check(cwd.ok() &&
            std::filesystem::current_path().wstring() == quillmar::platform::win32::widen(*cwd),
        "current_dir", cwd.ok() ? *cwd : cwd.message());
  const auto languages = platform.preferred_languages();
  check(languages.size() == 1 && languages[0].size() >= 2 &&
            languages[0].find('_') == std::string::npos,
        "the UI language's locale name", languages.empty() ? "" : languages[0]);

  // The profile lock: made with its parents, exclusive, released with its holder.
  const std::string dir = *temp + "\\quillmar lock test\\deeper\\com.quillmar.launcher";
  std::filesystem::remove_all(quillmar::platform::win32::widen(*temp + "\\quillmar lock test"));
  auto first = platform.lock_profile(dir);
  check(
      first.ok() && *first && std::filesystem::is_directory(quillmar::platform::win32::widen(dir)),
      "lock_profile makes the folder with its parents and takes it",
      first.ok() ? "" : first.message());
  auto second = ProfileLock::take(dir);
  check(second.ok() && !*second, "a second holder is refused while the first holds it");
}

void instance_checks(Driver& d, Win32Platform& platform) {
  std::atomic<int> activations{0};
  auto primary = d.on_main([&] {
    return platform.become_primary_instance("com.quillmar.backend-test", [&] { ++activations; });
  });
  check(primary.ok() && *primary, "the first process becomes the instance");
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --second-instance";
  DWORD code = 99;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    WaitForSingleObject(pi.hProcess, 20000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  check(code == 0, "a second start is told another instance runs", std::to_string(code));
  check(d.wait_for([&] { return activations.load() == 1; }),
        "and the first is asked to show itself, on its main thread");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--second-instance") {
    Win32Platform platform;
    auto primary = platform.become_primary_instance("com.quillmar.backend-test", [] {});
    return primary.ok() && !*primary ? 0 : 1;
  }
  Win32Platform platform;
  EventLoop& loop = platform.loop();
  Recorder events;
  NativeWindow window(loop, recording(events));
  // The launcher's 32x32 icon stands in as a plain square here.
  std::string rgba(32 * 32 * 4, '\0');
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = '\xff';
  WindowSpec desc = main_desc("Quillmar test");
  desc.icon_rgba = rgba;
  desc.icon_width = desc.icon_height = 32;
  auto made = window.create(desc);
  check(made.ok(), "the window is made", made.ok() ? "" : made.message());
  if (!made.ok()) {
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }

  std::thread driver([&] {
    Driver d(loop);
    event_loop_checks(d, loop);
    dpi_and_monitor_checks(d, platform);
    window_checks(d, platform, window, events);
    event_checks(d, loop, window, events);
    drag_checks(d, loop, window, events);
    user_close_checks(d, window, events);
    shortcut_checks();
    menu_checks(d, loop, window, events);
    desktop_checks(platform);
    keep_awake_checks(d, platform);
    system_checks(platform);
    instance_checks(d, platform);
    d.on_main([&] {
      window.destroy();
      loop.quit(7);
    });
  });
  const int status = loop.run();
  driver.join();
  check(status == 7, "run() answers the status given to quit()", std::to_string(status));
  check(events.destroyed == 1, "the window reported its end once");
  check(!loop.post([] {}), "post answers false once the loop has ended");
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
