// The stand-in engine's shared state: what the launcher handed it (options, folder, settings,
// filters, start-up scripts, handlers), what it asked of it (navigations, scripts run), and the
// engine's side of a navigation and of a request through the web-resource filters.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/windows/standin_engine/com_base.h"
#include "tests/windows/standin_engine/log.h"
#include "tests/windows/standin_engine/ui_tasks.h"
#include "tests/windows/standin_engine/webview2_stubs.h"

namespace standin {

class PagePlayer;

// The handlers the launcher added for one event, by token.
template <class H>
class Handlers {
 public:
  HRESULT add(H* handler, EventRegistrationToken* token, INT64& next) {
    if (!handler || !token) return E_INVALIDARG;
    token->value = next++;
    list_.emplace_back(token->value, ComPtr<H>(handler));
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(list_, [&](const auto& item) { return item.first == token.value; });
    return S_OK;
  }
  bool empty() const { return list_.empty(); }
  // Each handler in the order added; a copy, as a handler may remove itself.
  template <class... A>
  void raise(A... args) {
    auto copy = list_;
    for (auto& item : copy) item.second->Invoke(args...);
  }
  void clear() { list_.clear(); }

 private:
  std::vector<std::pair<INT64, ComPtr<H>>> list_;
};

// One request as a page's engine sends it through the filters, and what came back.
struct Exchange {
  std::wstring method = L"POST";
  std::wstring uri;
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  ComPtr<IStream> body;  // none: no content
  // The answer.
  bool answered = false;  // a response was put (else the engine would go to the network)
  int status = 0;
  std::wstring reason;
  std::vector<std::pair<std::string, std::string>> response_headers;
  std::string response_body;

  std::string header(std::string_view name) const;
};

// Status, Shell-Response and the start of the body, for a verdict's detail.
std::string describe(const Exchange& x);

struct Engine : std::enable_shared_from_this<Engine> {
  Log log;
  UiTasks tasks;
  HWND parent = nullptr;
  ICoreWebView2Environment* environment = nullptr;  // the launcher holds them
  ICoreWebView2* view = nullptr;
  bool closed = false;
  RECT bounds{};
  std::wstring source;
  std::vector<std::wstring> filters;
  std::vector<std::wstring> startup_scripts;
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> executed;
  std::vector<std::pair<std::wstring, int>> documents;  // served through a filter, with status
  bool allow_external_drop = true;
  // A navigation to be failed with this status instead of loading (the page player's choice).
  std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> fail_next_navigation;

  INT64 next_token = 1;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> resource_requested;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> message_received;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window;
  Handlers<ICoreWebView2WindowCloseRequestedEventHandler> close_requested;
  Handlers<ICoreWebView2ContentLoadingEventHandler> content_loading;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> navigation_completed;
  Handlers<ICoreWebView2ProcessFailedEventHandler> process_failed;
  Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
  Handlers<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting;
  Handlers<ICoreWebView2DownloadStartingEventHandler> download_starting;
  Handlers<ICoreWebView2IsDocumentPlayingAudioChangedEventHandler> audio_changed;
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_key;
  ICoreWebView2Controller* controller = nullptr;  // the launcher holds it
  bool playing_audio = false;  // what the page's media does, as the page player sets it

  std::vector<std::shared_ptr<void>> held_requests;  // requests whose deferral is open
  std::unique_ptr<PagePlayer> player;

  Engine();
  ~Engine();

  // Sends `exchange` through the web-resource-requested handlers (when a filter catches its
  // address) and calls `done` once it is answered: at once when no deferral was taken, else
  // when the launcher completes the deferral.
  void send(std::shared_ptr<Exchange> exchange, std::function<void()> done);
  // The engine's side of Navigate.
  void navigate(std::wstring uri);
  void raise_navigation_completed(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                  int http_status);
  void raise_content_loading();
  // One of the engine's processes failed, as `kind` says.
  void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // The launcher closed the controller: no event reaches it from now on.
  void close();
  bool caught_by_filter(const std::wstring& uri) const;
};

// The environment object, made by the loader function; it makes the controller.
ComPtr<ICoreWebView2Environment> make_environment(std::shared_ptr<Engine> engine);

// Streams handed to the launcher as request bodies.
ComPtr<IStream> memory_stream(std::string_view bytes);
// `size` bytes made as they are read, never held whole.
ComPtr<IStream> generated_stream(ULONGLONG size);
// Fails with `error` once `good` bytes have been read.
ComPtr<IStream> failing_stream(ULONG good, HRESULT error);

}  // namespace standin
