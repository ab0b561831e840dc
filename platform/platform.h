// What the core needs from a desktop platform. Backends (gtk/, sim/) implement these; the core
// decides everything else. All methods but EventLoop::post run on the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/geometry.h"
#include "platform/http.h"
#include "platform/menu.h"
#include "platform/window_events.h"
#include "support/result.h"

namespace quillmar::platform {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Runs `task` on the main thread, after every task posted before it. Safe from any thread.
  // Answers false, and drops the task, once the loop has ended.
  virtual bool post(std::function<void()> task) = 0;
  // Blocks on the main thread until quit(); answers the exit status.
  virtual int run() = 0;
  // True on the main thread while nothing posted is waiting: work may then run at once without
  // overtaking anything queued before it.
  virtual bool can_run_now() const { return false; }
  virtual void quit(int status) = 0;

  // Timers, on the main thread only. The loop's clock: a monotonic clock (a controlled one in
  // the sim backend).
  using Clock = std::chrono::steady_clock;
  using TimerId = uint64_t;  // never 0
  virtual Clock::time_point now() const = 0;
  // Runs `task` on the main thread once `delay` has passed; the id cancels it.
  virtual TimerId run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Cancels a timer that has not run yet; nothing happens for one that ran or was cancelled.
  virtual void cancel_timer(TimerId id) = 0;
};

// Why the top document of a web view could not be shown.
enum class LoadFailureKind {
  HostNotFound,       // the name does not resolve
  ConnectionRefused,  // nothing listens at the address
  Unreachable,        // no route to the host or no network
  TimedOut,           // the host did not answer in time
  ServerError,        // an HTTP status of 500 or more
  Tls,                // the secure connection failed: certificate or handshake
  Other,
};

struct LoadFailure {
  LoadFailureKind kind = LoadFailureKind::Other;
  std::string url;      // the address that failed
  std::string detail;   // the engine's own words, for the curious
  int http_status = 0;  // for ServerError
};

// Why the process that runs a web view's pages ended.
enum class WebProcessEnd {
  Crashed,      // it crashed or was killed
  OutOfMemory,  // the engine ended it for using too much memory
  Ended,        // the launcher ended it (Window::terminate_web_process)
};

// A download a document in the web view started, as the engine reports it, before anything is
// written.
struct DownloadStart {
  std::string url;             // what would be fetched
  std::string suggested_name;  // the file name the link or the response suggests; may be empty
  bool top_document = false;   // the top document started it, not a child frame
  bool user_gesture = false;   // the player's click or key press started it, not a script alone
};

// What the backend does with a download: ask the player where to save it (the file lands only
// where the player chose; a cancelled dialog cancels it), or cancel it. Either way the web view
// stays on its document.
struct DownloadDecision {
  bool ask_where = false;
  std::string start_folder;  // where the save dialog opens; empty for the dialog's own choice
};

// Answers a message the page posted with a reply (WebViewHandlers::on_call).
using MessageReply = std::function<void(std::string answer)>;

// What the core hands to a new web view: where its traffic goes.
struct WebViewHandlers {
  // Custom scheme requests (`shell`, `ipc`), on the main thread, as soon as their head is known:
  // the request comes without its body, which the backend reads only if the plan asks for it.
  // The responder may be kept and called later on the main thread; dropping it unanswered fails
  // the request.
  std::function<BodyPlan(std::string_view scheme, SchemeRequest head, SchemeResponder)>
      on_scheme_request;
  // A message posted through the page's `ipc.postMessage`, with the posting document's URL.
  std::function<void(std::string message, std::string document_url)> on_message;
  // A call the page posted with a reply (where the engine offers one), with the posting
  // document's origin as a scheme request's Origin header names it ("null" for an opaque one);
  // the text handed to the reply is the value the posting document receives.
  // The reply may be kept and called later on the main thread, at most once; dropping it
  // unanswered rejects the page's message.
  std::function<void(std::string message, std::string document_url, MessageReply reply)> on_call;
  // The native window was destroyed (by the user, the page or the core).
  std::function<void()> on_destroyed;
  // The user (or Window::request_close) asked to close the window; the core decides whether it
  // goes (Window::destroy).
  std::function<void()> on_close_requested;
  // A new document was committed in the web view: what the previous page left waiting can go.
  std::function<void()> on_page_load;
  // The web view was destroyed (the page closed it) while its window stays.
  std::function<void()> on_webview_destroyed;
  // The user chose the menu item with this serial (WindowMenus) in this window's menu bar or
  // context menu, by click or keyboard shortcut.
  std::function<void(uint64_t serial)> on_menu_item;
  // The top document failed to load. Loads cancelled by the core or by a newer navigation are
  // not failures; a response with an HTTP status of 500 or more is one, and is not shown.
  std::function<void(LoadFailure)> on_load_failed;
  // The process behind the web view has gone (it crashed, was killed or was ended): its document
  // is gone, and the view shows nothing live until the next load.
  std::function<void(WebProcessEnd)> on_web_process_gone;
  // The web view's process stopped answering (false), or answers again (true).
  std::function<void(bool responsive)> on_responsiveness;
  // A document started a download. Without a handler every download is cancelled.
  std::function<DownloadDecision(const DownloadStart&)> on_download;
  // Size, position, focus, scale, theme and file drags of the window and its web view.
  std::function<void(WindowEvent)> on_window_event;
};

// Folders the system names for the user and for the program, whatever it calls them.
enum class KnownFolder {
  Home,
  Audio,
  Documents,
  Downloads,
  Pictures,
  Public,
  Videos,
  Desktop,
  Templates,
  Cache,      // what may be thrown away
  Config,     // settings
  Data,       // data that follows the user (roaming on Windows)
  LocalData,  // data that stays on this machine
  Temp,
  Runtime,      // sockets and other files that live only while the user is logged in
  Executables,  // programs the user installs for themselves
  Fonts,        // fonts the user installs for themselves
  Resources,    // the files the program was delivered with
};

struct WindowSpec {
  std::string label;
  std::string title;
  double width = 0;  // logical inner size whenever not full screen
  double height = 0;
  bool fullscreen = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  // Files dragged onto the web view are reported as Drag events, and never load in it.
  bool drag_drop = true;
  // 32x32 RGBA, rows from the top, not premultiplied; empty for the platform default.
  std::string_view icon_rgba;
  uint32_t icon_width = 0;
  uint32_t icon_height = 0;
};

struct WebViewSpec {
  std::string label;
  std::string url;
  std::string profile_dir;  // persistent website data
  std::string cache_dir;
  std::vector<std::string> startup_scripts;  // at document start, top frame only, in order
  // Pages under these URL prefixes get none of the start-up scripts (the launcher's own error
  // page, which must not hold the bridge).
  std::vector<std::string> scriptless_url_prefixes;
  std::vector<std::string> languages;
  std::string trusted_cert_pem;  // trusted for trusted_cert_host only
  std::string trusted_cert_host;
  // F12 opens the engine's developer tools (the development launcher; never a shipped one).
  bool devtools_key = false;
};

// A native window with one web view filling it.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual double scale_factor() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  // The frame without invisible resize borders, when the system can tell.
  virtual std::optional<Rect> visible_frame_bounds() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_enabled() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual std::string title() const = 0;
  virtual Theme theme() const = 0;

  // Changes go to the window manager in the order they were made, each once the one before has
  // been answered; the facts above answer what the window manager last confirmed. While the
  // window is full screen, a size or position is what it gets back when full screen ends; a
  // maximised window leaves that state first.
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_maximized(bool on) = 0;
  virtual void set_inner_size(PhysicalSize size) = 0;
  virtual void set_outer_position(PhysicalPosition position) = 0;
  // Where the frame's top-left corner goes, from the frame (and its visible part, when the
  // system can tell) that the window has when this change's turn comes; absent to stay.
  using Placement = std::function<std::optional<PhysicalPosition>(
      const Rect& frame, const std::optional<Rect>& visible_frame)>;
  virtual void place(Placement where) = 0;
  // Asks the window to close as the user's close button does: on_close_requested follows (now
  // or from the event loop), and the core decides.
  virtual void request_close() = 0;
  // Destroys the native window; on_destroyed follows.
  virtual void destroy() = 0;
  // Shows the window and brings it to the front with the keyboard focus, as when the user picks
  // it (a second start of the launcher asks for this).
  virtual void present() = 0;

  // The web view inside the window; absent once a page closed it.
  virtual bool has_webview() const = 0;
  virtual std::string webview_url() const = 0;
  // The web view's top-left corner relative to the client area's, and its size, in physical
  // pixels: whatever the window shows above or beside the web view (a menu bar) shows in the
  // position. Fails when there is no web view.
  virtual Result<Rect> webview_bounds() const = 0;
  // Runs a script in the page; fails when there is no web view.
  virtual Result<void> evaluate_script(std::string script) = 0;
  // Calls `then` on the main thread once the page has run every script handed to it so far
  // (true), or as soon as it is plain that it will not: there is no web view, its content
  // process is gone or not answering, or it did not answer within the backend's limit (false).
  virtual void after_page_scripts(std::function<void(bool answered)> then) = 0;
  // The same wait for a condition: evaluates `expression` once the page has run every script
  // handed to it so far, and calls `then` with true only when the page ran it within the limit
  // and it came out true.
  virtual void page_confirms(std::string expression, std::function<void(bool)> then) = 0;
  virtual void load_url(const std::string& url) = 0;
  // Ends the web view's process (one that no longer answers); on_web_process_gone follows.
  virtual void terminate_web_process() = 0;

  // The window's menu bar and context menus.
  virtual WindowMenus& menus() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual EventLoop& loop() = 0;

  // Whether the web engine can start; checked once at start-up.
  virtual bool webview_runtime_available() = 0;
  // Blocks until the user dismisses it.
  virtual void show_missing_runtime_dialog() = 0;

  virtual Result<std::unique_ptr<Window>> create_window(const WindowSpec& window,
                                                        const WebViewSpec& webview,
                                                        WebViewHandlers handlers) = 0;

  // Displays in the system's enumeration order; fails with "failed to get monitor" when the
  // system cannot tell.
  virtual Result<std::vector<MonitorInfo>> monitors() const = 0;
  // The primary display, absent when there is none; fails as monitors() does.
  virtual Result<std::optional<MonitorInfo>> primary_monitor() const = 0;
  // Fails with "failed to get cursor position" when the system cannot tell.
  virtual Result<CursorPosition> cursor_position() const = 0;

  // Fills `out` from the operating system's cryptographic source.
  virtual Result<void> random_bytes(std::span<uint8_t> out) = 0;
  // The folder the system names, asked afresh on every call so that a folder the user moves or
  // a setting the user changes is followed; fails when the system has none.
  virtual Result<std::string> known_folder(KnownFolder folder) const = 0;
  // The program's current directory; fails with the system's description of the problem.
  virtual Result<std::string> current_dir() const = 0;
  // The user's data and cache folders (XDG on Linux); empty when unknown.
  virtual std::string data_home() const = 0;
  virtual std::string cache_home() const = 0;
  virtual std::vector<std::string> preferred_languages() const = 0;

  // One running launcher per user session: makes this process the instance of `app_id`, or
  // answers false when another process already is; that one has then been asked to show its
  // window, and this one should end. `on_activate` runs on the main thread each time a later
  // start asks this instance to show itself. Without a session bus every process is its own
  // instance (see lock_profile).
  virtual Result<bool> become_primary_instance(const std::string& app_id,
                                               std::function<void()> on_activate) = 0;
  // Makes `dir` (with its parents) and takes it for this process until it ends, so that two web
  // engines never share one profile. Answers false when another process holds it; fails when the
  // folder cannot be made or locked.
  virtual Result<bool> lock_profile(const std::string& dir) = 0;
  // Runs `on_available` on the main thread each time the network becomes available again.
  virtual void watch_network(std::function<void()> on_available) = 0;

  // Default handlers and the file manager; its methods may be called from any thread.
  virtual Desktop& desktop() = 0;
};

}  // namespace quillmar::platform
