/*
 * Brings up one WebView2 web view inside a parent window and connects it to the handlers it is
 * given. Creation has a fixed order: loader, environment, controller, web view, settings, event
 * handlers, start-up scripts, first navigation; the asynchronous steps are waited for by pumping
 * this thread's messages. From then on control comes from the engine, whose events are turned into
 * the core's types and handed to handlers_. Answers that may destroy the host are posted to the
 * event loop with a weak handle to self_. Addresses go out in the engine's form and come back in
 * the core's, both by way of schemes_.
 */
#include "platform/win32/webview2_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/win32/backend_scripts.h"
#include "platform/win32/com_object.h"
#include "platform/win32/keyboard_shortcuts.h"
#include "platform/win32/webview2_keys.h"
#include "platform/win32/webview2_options.h"
#include "platform/win32/webview2_requests.h"
#include "platform/win32/webview2_scheme_bridge.h"
#include "platform/win32/webview2_settings.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Joins the failed step and the system's text for the HRESULT: "the controller" gives "failed to
// create webview: the controller: " and then that text.
Error engine_error(const std::string& what, HRESULT hr) {
  return Error{"failed to create webview: " + what + ": " +
               system_message(static_cast<unsigned long>(hr))};
}

// Microsoft's loader from the program's own folder (never from the search path, where another
// folder could offer a DLL of that name). Loaded once, kept for the life of the process.
Result<quillmar::win32::webview2::CreateEnvironmentWithOptionsFn> environment_entry() {
  // A function-local static, so the first call decides for good: a failed load is remembered as
  // null too, and later calls report it without trying again.
  static const HMODULE loader = [] {
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut off. The buffer doubles until it
    // fits: 260 characters, then 520, then 1040.
    while (n == path.size()) {
      path.resize(path.size() * 2);
      n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    }
    path.resize(n);
    const auto dll =
        std::filesystem::path(path).parent_path() / quillmar::win32::webview2::kLoaderDll;
    // With a full path, this flag makes Windows look for the loader's own dependencies in the
    // loader's folder first, not in the program's.
    return LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }();
  if (!loader) return make_error("failed to create webview: the WebView2 loader is missing");
  // The step through void* avoids GCC's -Wcast-function-type warning, which a direct cast between
  // unlike function pointer types can raise.
  auto* entry = reinterpret_cast<quillmar::win32::webview2::CreateEnvironmentWithOptionsFn>(
      reinterpret_cast<void*>(
          GetProcAddress(loader, quillmar::win32::webview2::kCreateEnvironmentWithOptions)));
  if (!entry) return make_error("failed to create webview: the WebView2 loader is incomplete");
  return entry;
}

// Runs the message loop until `done` says so: the engine completes its creation steps through
// it. False when the loop was asked to quit meanwhile (the quit is passed on).
template <class Done>
bool pump_until(Done done) {
  MSG msg;
  // The condition is tested before waiting. If the callback has already run, GetMessageW is not
  // called and cannot block on an empty queue.
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW has taken WM_QUIT off the queue, so it is posted again with the same exit
      // code; otherwise the outer loop would never end. A result of -1 is an error and posts
      // nothing.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// Takes ownership of a string the engine allocated with the COM allocator: copies it out as narrow
// text, then frees it. Null gives an empty string, and CoTaskMemFree accepts null. The pointer
// must not be used afterwards.
std::string take(wchar_t* raw) {
  std::string text = raw ? narrow(raw) : std::string();
  CoTaskMemFree(raw);
  return text;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      // The unsigned cast in the next test matters where char is signed: the bytes of non-ASCII
      // UTF-8 would be negative there, count as below 0x20 and be escaped one by one.
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Six characters and the terminating zero, seven in all, since only values below 0x20 get
      // here.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

// Passes the detail of each __SHELL_IPC_MESSAGE__ event on the document to the engine's channel,
// where it arrives as WebMessageReceived. postMessage is bound once at the start, so a page that
// replaces it later does not change the relay. The leading semicolon keeps the function expression
// from joining onto text before it.
const char kMessageRelayScript[] =
    ";(function () {\n"
    "  const webview = window.chrome && window.chrome.webview\n"
    "  if (!webview) return\n"
    "  const post = webview.postMessage.bind(webview)\n"
    "  document.addEventListener('__SHELL_IPC_MESSAGE__', function (event) {\n"
    "    post(event.detail)\n"
    "  })\n"
    "})()\n";

// Puts a guard in front of a script that throws in a child frame or on an address with a listed
// prefix; the throw ends that script before its first statement runs. Other start-up scripts are
// separate and carry their own guard.
std::wstring guarded_startup_script(const std::string& script,
                                    const std::vector<std::string>& scriptless_prefixes) {
  std::string prefixes = "[";
  for (const auto& prefix : scriptless_prefixes) {
    // The opening bracket alone has size 1, so the comma is left out before the first entry only:
    // prefixes x: and y: give ["x:","y:"]. An empty list gives [], which matches no address and
    // leaves just the frame test.
    if (prefixes.size() > 1) prefixes += ',';
    prefixes += json_string(prefix);
  }
  prefixes += ']';
  // One statement before the script's own text: its declarations stay global.
  std::string guarded =
      "if (window !== window.top || " + prefixes +
      ".some(function (p) { return location.href.startsWith(p) })) "
      "throw 'quillmar: start-up scripts run in the top document of launcher pages only';\n";
  guarded += script;
  return widen(guarded);
}

// Folds the engine's statuses into the few kinds the core tells apart. An aborted or reset
// connection counts as refused, and a status without a case, UNKNOWN included, becomes Other.
LoadFailureKind load_failure_kind(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return LoadFailureKind::HostNotFound;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
      return LoadFailureKind::ConnectionRefused;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return LoadFailureKind::Unreachable;
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return LoadFailureKind::TimedOut;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailureKind::Tls;
    default:
      return LoadFailureKind::Other;
  }
}

WebViewHost::WebViewHost(HWND parent, EventLoop& loop, const WebViewHandlers& handlers)
    : parent_(parent), loop_(loop), handlers_(handlers) {}

// Clears the shared pointer to this host first. A posted task may still hold a lock on it, for
// instance when that very task destroys the host, and the null tells it that the host is gone.
WebViewHost::~WebViewHost() {
  *self_ = nullptr;
  // The registered event handlers capture a plain this, so the web view is closed while the
  // members they use still exist.
  if (controller_) controller_->Close();
}

// The constructor does nothing that can fail; all engine work is in start(). If that fails, the
// half-built host is destroyed on return, which closes the controller if there was one already.
Result<std::unique_ptr<WebViewHost>> WebViewHost::create(HWND parent, EventLoop& loop,
                                                         const WebViewSpec& desc,
                                                         const WebViewHandlers& handlers,
                                                         std::function<void()> on_page_close) {
  auto host = std::make_unique<WebViewHost>(parent, loop, handlers);
  if (auto started = host->start(desc, std::move(on_page_close)); !started) {
    return started.error();
  }
  return host;
}

// Must run on the thread that owns parent, because it pumps that thread's messages until each
// asynchronous step has answered. Other window messages are therefore dispatched in the middle of
// creation. A quit during any wait ends it with an error.
Result<void> WebViewHost::start(const WebViewSpec& desc, std::function<void()> on_page_close) {
  auto entry = environment_entry();
  if (!entry) return entry.error();

  // The profile folder outlives the process; made with its parents when missing.
  std::wstring profile;
  // With no folder given, profile stays empty and null is passed below, which leaves the choice of
  // a user data folder to the engine.
  if (!desc.profile_dir.empty()) {
    profile = widen(desc.profile_dir);
    std::error_code ec;
    // The return value is false for a folder that already exists, so only the error code tells a
    // failure.
    std::filesystem::create_directories(std::filesystem::path(profile), ec);
    if (ec) return make_error("failed to create webview: " + ec.message());
  }

  EnvironmentOptionValues values;
  // Only the first preferred language reaches the engine; with none given, the user's interface
  // language is used.
  values.language = desc.languages.empty() ? user_ui_language() : widen(desc.languages.front());
  auto options = make_environment_options(std::move(values));

  // E_PENDING stands for "not answered yet". The completion handler overwrites it with the
  // engine's result, and that change is what ends the wait.
  HRESULT result = E_PENDING;
  auto made_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [&](HRESULT hr, ICoreWebView2Environment* environment) {
        result = hr;
        if (SUCCEEDED(hr)) environment_ = ComPtr(environment);
        return S_OK;
      });
  HRESULT hr = (*entry)(nullptr, profile.empty() ? nullptr : profile.c_str(), options.get(),
                        made_environment.get());
  // Two failures are kept apart: hr says whether the request was accepted, result how it ended.
  // Without this check a refused request would be waited for although no answer need ever come.
  if (FAILED(hr)) return engine_error("the environment", hr);
  if (!pump_until([&] { return result != E_PENDING; })) {
    return make_error("failed to create webview: the program is ending");
  }
  if (FAILED(result) || !environment_) return engine_error("the environment", result);

  // Back to pending, because result still holds the environment's success; left as it is, the next
  // wait would end at once with no controller.
  result = E_PENDING;
  auto made_controller = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [&](HRESULT hr2, ICoreWebView2Controller* controller) {
        result = hr2;
        if (SUCCEEDED(hr2)) controller_ = ComPtr(controller);
        return S_OK;
      });
  hr = environment_->CreateCoreWebView2Controller(parent_, made_controller.get());
  if (FAILED(hr)) return engine_error("the controller", hr);
  if (!pump_until([&] { return result != E_PENDING; })) {
    return make_error("failed to create webview: the program is ending");
  }
  if (FAILED(result) || !controller_) return engine_error("the controller", result);
  if (hr = controller_->get_CoreWebView2(webview_.put()); FAILED(hr) || !webview_) {
    return engine_error("the web view", hr);
  }
  // The engine does not follow the parent's size by itself, so the first bounds are set here, and
  // fit() has to be called again whenever the parent changes size.
  fit();
  // Files dropped on the page never load in it; the window reports them as drags.
  if (auto dropping = controller_.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    dropping->put_AllowExternalDrop(FALSE);
  }

  ComPtr<ICoreWebView2Settings> settings;
  webview_->get_Settings(settings.put());
  // Two outcomes: an error ends creation, while settings this runtime does not know come back as
  // names and are only logged.
  auto skipped = apply_webview_settings(settings.get());
  if (!skipped) return make_error("failed to create webview: " + skipped.error().message);
  for (const auto& name : *skipped) {
    std::fprintf(stderr, "quillmar: this WebView2 runtime has no setting %s\n", name.c_str());
  }

  // Handlers go in before the first navigation, so that its events, a failure to load included,
  // already find them.
  if (auto added = add_handlers(std::move(on_page_close)); !added) return added;
  add_download_handlers();
  if (auto added = add_startup_scripts(desc); !added) return added;
  // Comes last because an added script runs only in documents created after it was added; a page
  // opened earlier would lack the bridge.
  navigate(desc.url);
  return {};
}

Result<void> WebViewHost::add_handlers(std::function<void()> on_page_close) {
  // Each registration overwrites the token. None is kept, since the handlers stay for as long as
  // the web view does.
  EventRegistrationToken token{};
  // For tasks posted to the loop, which can run after the host is gone. They lock this and also
  // test the pointer inside before they act.
  std::weak_ptr<WebViewHost*> weak = self_;

  // The engine raises WebResourceRequested only for addresses that match a filter. Each scheme
  // gets two, one for each form of its addresses, and a failure ends creation because pages of
  // that scheme could not be served.
  for (const auto& scheme : schemes_) {
    for (const auto& filter : {scheme_filter(scheme), scheme_host_filter(scheme)}) {
      HRESULT hr = webview_->AddWebResourceRequestedFilter(filter.c_str(),
                                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      if (FAILED(hr)) return engine_error("the " + scheme + " scheme", hr);
    }
  }
  webview_->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            if (!handlers_.on_scheme_request) return S_OK;
            serve_scheme_request(loop_, environment_.get(), args, schemes_,
                                 handlers_.on_scheme_request);
            return S_OK;
          })
          .get(),
      &token);

  // The fallback carrier: the text and the address of the document that posted it, which the
  // core judges.
  webview_->add_WebMessageReceived(
      make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          IID_ICoreWebView2WebMessageReceivedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            wchar_t* source = nullptr;
            wchar_t* text = nullptr;
            // A message whose sender cannot be told is dropped, since the core needs the address
            // to judge it.
            if (FAILED(args->get_Source(&source))) return S_OK;
            std::string url = core_address(take(source), schemes_);
            if (SUCCEEDED(args->TryGetWebMessageAsString(&text))) {
              if (handlers_.on_message) handlers_.on_message(take(text), std::move(url));
              return S_OK;
            }
            // Not a string: the only other message is the report of a key the page left alone.
            wchar_t* json = nullptr;
            if (FAILED(args->get_WebMessageAsJson(&json))) return S_OK;
            // JSON that is not a key report yields nothing and is ignored.
            if (auto key = unhandled_key_report(take(json)); key && handlers_.on_window_event) {
              handlers_.on_window_event(std::move(*key));
            }
            return S_OK;
          })
          .get(),
      &token);

  // No window opens for a page; no title follows the page either (no handler for it).
  webview_->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            // Handled with no window supplied, so the engine opens none of its own.
            return args->put_Handled(TRUE);
          })
          .get(),
      &token);

  // A page's window.close(): only the web view goes, after the engine's callback has returned.
  webview_->add_WindowCloseRequested(make_handler<ICoreWebView2WindowCloseRequestedEventHandler>(
                                         IID_ICoreWebView2WindowCloseRequestedEventHandler,
                                         [this, weak, on_page_close](ICoreWebView2*, IUnknown*) {
                                           // The task has its own copy of on_page_close, so the
                                           // function stays alive even if calling it destroys this
                                           // host and its handlers.
                                           loop_.post([weak, on_page_close] {
                                             if (auto alive = weak.lock(); alive && *alive)
                                               on_page_close();
                                           });
                                           return S_OK;
                                         })
                                         .get(),
                                     &token);

  webview_->add_ContentLoading(make_handler<ICoreWebView2ContentLoadingEventHandler>(
                                   IID_ICoreWebView2ContentLoadingEventHandler,
                                   [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                                     // ContentLoading comes once for each new top document, the
                                     // engine's error page included, but not for moves within the
                                     // same document.
                                     if (handlers_.on_page_load) handlers_.on_page_load();
                                     return S_OK;
                                   })
                                   .get(),
                               &token);

  webview_->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          IID_ICoreWebView2NavigationCompletedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            if (!handlers_.on_load_failed) return S_OK;
            // Starts as TRUE, so if the engine cannot say how the navigation ended, no failure is
            // reported on that ground.
            BOOL success = TRUE;
            args->get_IsSuccess(&success);
            COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
            args->get_WebErrorStatus(&status);
            int http_status = 0;
            // The HTTP status needs a newer interface. On a runtime without it http_status stays
            // 0, and only the engine's own error status can report a failure.
            if (auto more = ComPtr(args).query<ICoreWebView2NavigationCompletedEventArgs2>(
                    IID_ICoreWebView2NavigationCompletedEventArgs2)) {
              more->get_HttpStatusCode(&http_status);
            }
            LoadFailure failure;
            failure.url = url();
            // Tested before success, so a server error counts even when the engine showed the page
            // sent with it: 503 gives ServerError. A 404 falls through and is judged by success
            // and status alone.
            if (http_status >= 500) {
              failure.kind = LoadFailureKind::ServerError;
              failure.http_status = http_status;
            } else if (success || status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED) {
              return S_OK;  // shown, or given up for a newer navigation
            } else {
              failure.kind = load_failure_kind(status);
              failure.detail = "web error status " + std::to_string(static_cast<int>(status));
            }
            handlers_.on_load_failed(std::move(failure));
            return S_OK;
          })
          .get(),
      &token);

  // Menu shortcuts: the engine's process has the keyboard, so the window's own table is offered
  // each key press before the page sees it.
  controller_->add_AcceleratorKeyPressed(
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
          IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
          [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            INT data = 0;
            // If any of the three cannot be read, the key is left to the page.
            if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
                FAILED(args->get_KeyEventLParam(&data))) {
              return S_OK;
            }
            // A system key is one pressed with Alt. Alt+F sets both flags, Ctrl+S sets only
            // pressed, and a key release sets neither.
            const bool system_key = kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
            const bool pressed = system_key || kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
            // The message is built for the top-level window, found by walking up from parent_,
            // which may be a child window.
            auto msg = shortcut_key_message(GetAncestor(parent_, GA_ROOT), system_key, pressed, key,
                                            static_cast<LPARAM>(data));
            // Marked as handled only when a shortcut took the key; any other key goes on to the
            // page.
            if (msg && translate_window_shortcut(*msg)) args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);

  // Whether the page plays sound: the display stays awake while it does.
  if (auto audible = webview_.query<ICoreWebView2_8>(IID_ICoreWebView2_8)) {
    audible->add_IsDocumentPlayingAudioChanged(
        make_handler<ICoreWebView2IsDocumentPlayingAudioChangedEventHandler>(
            IID_ICoreWebView2IsDocumentPlayingAudioChangedEventHandler,
            [this](ICoreWebView2* sender, IUnknown*) {
              BOOL playing = FALSE;
              // Asked of the sender rather than captured: a handler that held a reference to its
              // own web view would form a cycle that keeps both alive.
              auto audible = ComPtr(sender).query<ICoreWebView2_8>(IID_ICoreWebView2_8);
              if (!audible || FAILED(audible->get_IsDocumentPlayingAudio(&playing))) return S_OK;
              if (handlers_.on_window_event) {
                handlers_.on_window_event(MediaPlayingChanged{playing != FALSE});
              }
              return S_OK;
            })
            .get(),
        &token);
  }

  webview_->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          IID_ICoreWebView2ProcessFailedEventHandler,
          [this, weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            args->get_ProcessFailedKind(&kind);
            // A hung page is only reported; its process still exists and the web view stays in
            // use. Kinds without a branch here, such as a failed GPU process, are ignored.
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
              if (handlers_.on_responsiveness) handlers_.on_responsiveness(false);
            } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                       kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
              if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                // The order matters: url() stores the address in last_url_, and once engine_gone_
                // is set it returns that copy without asking the engine.
                url();  // remembered while the engine can still say it
                engine_gone_ = true;
              }
              // After the engine's callback has returned: the core's answer may replace this
              // web view.
              loop_.post([weak, gone = handlers_.on_web_process_gone] {
                if (auto alive = weak.lock(); alive && *alive && gone) {
                  gone(WebProcessEnd::Crashed);
                }
              });
            }
            return S_OK;
          })
          .get(),
      &token);
  return {};
}

// Feeds navigations_ from both navigation events and reads it back when a download starts, so that
// the decision knows where the download came from.
void WebViewHost::add_download_handlers() {
  EventRegistrationToken token{};
  // Where each navigation started and whether the player started it: a download is one of them.
  auto note = [this](bool top) {
    return make_handler<ICoreWebView2NavigationStartingEventHandler>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [this, top](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          wchar_t* uri = nullptr;
          BOOL user = FALSE;
          if (FAILED(args->get_Uri(&uri))) return S_OK;
          // If this fails, user stays FALSE and the navigation counts as not the player's.
          args->get_IsUserInitiated(&user);
          navigations_.started(take(uri), top, user != FALSE);
          return S_OK;
        });
  };
  // The first event covers the top document, the second the child frames; both write to the same
  // record, in the order they happen.
  webview_->add_NavigationStarting(note(true).get(), &token);
  webview_->add_FrameNavigationStarting(note(false).get(), &token);

  auto downloads = webview_.query<ICoreWebView2_4>(IID_ICoreWebView2_4);
  if (!downloads) return;  // an engine without the event saves nothing unasked either
  downloads->add_DownloadStarting(
      make_handler<ICoreWebView2DownloadStartingEventHandler>(
          IID_ICoreWebView2DownloadStartingEventHandler,
          [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
            ComPtr<ICoreWebView2DownloadOperation> operation;
            wchar_t* uri = nullptr;
            wchar_t* proposed = nullptr;
            if (FAILED(args->get_DownloadOperation(operation.put())) || !operation ||
                FAILED(operation->get_Uri(&uri))) {
              // Without its address a download cannot be judged, so it is cancelled.
              return args->put_Cancel(TRUE);
            }
            std::string url = take(uri);
            std::string name;
            // A missing proposal is no reason to cancel: the name stays empty and the decision is
            // still asked for.
            if (SUCCEEDED(args->get_ResultFilePath(&proposed)) && proposed) {
              name = file_name_of(proposed);
            }
            CoTaskMemFree(proposed);
            auto facts = navigations_.facts(std::move(url), std::move(name));
            const DownloadDecision decision =
                handlers_.on_download ? handlers_.on_download(facts) : DownloadDecision{};
            // The name is taken from facts because the local one has been moved into it. The
            // top-level window owns the dialog.
            carry_out_download(loop_, GetAncestor(parent_, GA_ROOT), args, decision,
                               facts.suggested_name);
            return S_OK;
          })
          .get(),
      &token);
}

Result<void> WebViewHost::add_startup_scripts(const WebViewSpec& desc) {
  // In order, each one added before the next: the engine runs them in the order they were added.
  // The page compares its own address, which is the engine's form.
  std::vector<std::string> scriptless;
  // Prefixes arrive in the core's form, but the guard compares them with location.href, so they
  // are converted first.
  for (const auto& prefix : desc.scriptless_url_prefixes) {
    scriptless.push_back(engine_address(prefix, schemes_));
  }
  // The page's `ipc` global comes first, then the relay that hands what it sends to the engine's
  // channel (both before any page script runs), then the bridge.
  std::vector<std::wstring> scripts;
  for (const auto& script : desc.startup_scripts) {
    scripts.push_back(guarded_startup_script(script, scriptless));
  }
  // Puts the relay in second place: scripts A and B become A, relay, B, and the key report is then
  // added at the end. With no scripts the position is 0, which stays within the empty list.
  scripts.insert(scripts.begin() + std::min<size_t>(1, scripts.size()),
                 guarded_startup_script(kMessageRelayScript, scriptless));
  // The report of keys the page left alone, in the same documents as the bridge.
  scripts.push_back(guarded_startup_script(std::string(script::unhandled_keys), scriptless));
  for (const auto& script : scripts) {
    // A fresh pending value for each script, so every wait belongs to the script just handed over.
    HRESULT result = E_PENDING;
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [&result](HRESULT hr, LPCWSTR) {
          result = hr;
          return S_OK;
        });
    HRESULT hr = webview_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
    if (FAILED(hr)) return engine_error("a start-up script", hr);
    if (!pump_until([&] { return result != E_PENDING; })) {
      return make_error("failed to create webview: the program is ending");
    }
    if (FAILED(result)) return engine_error("a start-up script", result);
  }
  return {};
}

// Fills the parent's client area with the web view. The client rectangle starts at 0,0, which is
// also the origin the controller's bounds are measured from.
void WebViewHost::fit() {
  if (!controller_) return;
  RECT area{};
  GetClientRect(parent_, &area);
  controller_->put_Bounds(area);
}

// Const, yet it refreshes last_url_ whenever the engine answers. That copy is returned once the
// engine is gone, before there is a web view, or when the read fails.
std::string WebViewHost::url() const {
  wchar_t* source = nullptr;
  if (engine_gone_ || !webview_ || FAILED(webview_->get_Source(&source))) return last_url_;
  last_url_ = core_address(take(source), schemes_);
  return last_url_;
}

// Success means only that the engine accepted the script. No completion handler is passed, so
// neither its value nor an exception it throws is seen here.
Result<void> WebViewHost::execute(const std::string& script) {
  if (!webview_) return make_error("the web view is gone");
  HRESULT hr = webview_->ExecuteScript(widen(script).c_str(), nullptr);
  if (FAILED(hr)) return make_error(system_message(static_cast<unsigned long>(hr)));
  return {};
}

// A trivial expression is enough: its answer comes after the scripts handed over earlier. `then`
// gets false when the web view is gone or the engine refuses.
void WebViewHost::after_page_scripts(std::function<void(bool)> then) {
  page_confirms("true", std::move(then));
}

void WebViewHost::page_confirms(const std::string& expression, std::function<void(bool)> then) {
  if (!webview_) return then(false);
  // The answer comes once the page has run every script handed to it before this one.
  auto answered = std::make_shared<std::function<void(bool)>>(std::move(then));
  HRESULT hr = webview_->ExecuteScript(
      widen(expression).c_str(),
      make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
          IID_ICoreWebView2ExecuteScriptCompletedHandler,
          [answered](HRESULT result, LPCWSTR json) {
            // The engine answers in JSON, so only the boolean true matches: 1 arrives as 1, and
            // the string "true" arrives with its quotes. The function is emptied after the call,
            // so a second answer finds nothing to run.
            if (*answered) {
              (*answered)(SUCCEEDED(result) && json && std::wstring_view(json) == L"true");
              *answered = nullptr;
            }
            return S_OK;
          })
          .get());
  // A refused call may never reach the completion handler, so the answer is given here, unless the
  // handler has already given it.
  if (FAILED(hr) && *answered) {
    (*answered)(false);
    *answered = nullptr;
  }
}

// Does nothing without a web view. It returns once the load has been requested; one that fails
// later is reported through on_load_failed.
void WebViewHost::navigate(const std::string& url) {
  if (webview_) webview_->Navigate(widen(engine_address(url, schemes_)).c_str());
}

}  // namespace quillmar::platform::win32
