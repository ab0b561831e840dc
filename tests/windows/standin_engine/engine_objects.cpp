// The environment, controller, web view and settings the launcher drives, and the engine's side
// of a navigation: every call is recorded; what the launcher relies on behaves as the engine
// documents it, the rest answers E_NOTIMPL (from the generated stubs).
#include <string>

#include "tests/windows/standin_engine/engine.h"
#include "tests/windows/standin_engine/page_player.h"
#include "tests/windows/standin_engine/web_requests.h"

namespace standin {
namespace {

// Any nonzero BOOL becomes "1", so a caller's 1 or 2 gives the same log text.
std::string flag(BOOL value) {
  return value ? "1" : "0";
}

// Each setter only writes a log line. No value is kept and nothing in the navigation code consults
// these settings, so turning scripts off, for instance, changes the record and not the play.
class Settings final : public Com<StubICoreWebView2Settings9> {
 public:
  explicit Settings(std::shared_ptr<Engine> engine)
      : Com({&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
             &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6,
             &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8,
             &IID_ICoreWebView2Settings9}),
        engine_(std::move(engine)) {}
// The name is used twice: pasted into the method's name and turned into text for the log.
// put_IsScriptEnabled(TRUE) therefore logs "setting IsScriptEnabled 1". The override makes a name
// that the interface lacks fail to compile.
#define STANDIN_SETTING(name)                                 \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    engine_->log.line("setting " #name " " + flag(value));    \
    return S_OK;                                              \
  }
  STANDIN_SETTING(IsScriptEnabled)
  STANDIN_SETTING(IsWebMessageEnabled)
  STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
  STANDIN_SETTING(IsStatusBarEnabled)
  STANDIN_SETTING(AreDevToolsEnabled)
  STANDIN_SETTING(AreDefaultContextMenusEnabled)
  STANDIN_SETTING(IsZoomControlEnabled)
  STANDIN_SETTING(IsBuiltInErrorPageEnabled)
  STANDIN_SETTING(AreBrowserAcceleratorKeysEnabled)
  STANDIN_SETTING(IsPasswordAutosaveEnabled)
  STANDIN_SETTING(IsGeneralAutofillEnabled)
  STANDIN_SETTING(IsPinchZoomEnabled)
  STANDIN_SETTING(IsSwipeNavigationEnabled)
  STANDIN_SETTING(IsReputationCheckingRequired)
  STANDIN_SETTING(IsNonClientRegionSupportEnabled)
#undef STANDIN_SETTING

 private:
  std::shared_ptr<Engine> engine_;
};

class ContentLoadingArgs final : public Com<StubICoreWebView2ContentLoadingEventArgs> {
 public:
  ContentLoadingArgs() : Com({&IID_ICoreWebView2ContentLoadingEventArgs}) {}
  // FALSE for the launcher's own error page too: to the engine that is an ordinary document.
  // Navigations that fail outright never raise this event.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  // The same constant as in NavigationCompletedArgs, so the two events of one load agree. It does
  // not tell one navigation from another.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }
};

// Carries the outcome that Engine::navigate decided. For a navigation that got no HTTP answer the
// values are success false, a web error status and HTTP status 0.
class NavigationCompletedArgs final : public Com<StubICoreWebView2NavigationCompletedEventArgs2> {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http)
      : Com({&IID_ICoreWebView2NavigationCompletedEventArgs,
             &IID_ICoreWebView2NavigationCompletedEventArgs2}),
        success_(success),
        status_(status),
        http_(http) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    *value = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    *value = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override {
    *value = http_;
    return S_OK;
  }

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  int http_;
};

// Up to the eighth version of the interface: downloads (4) and the playing-audio state (8) are
// what the launcher asks of the later ones.
class WebView final : public Com<StubICoreWebView2_8> {
 public:
  explicit WebView(std::shared_ptr<Engine> engine)
      : Com({&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4,
             &IID_ICoreWebView2_5, &IID_ICoreWebView2_6, &IID_ICoreWebView2_7,
             &IID_ICoreWebView2_8}),
        engine_(std::move(engine)) {}
  // The engine holds the view as a plain pointer without a reference. Resetting it here lets the
  // raise functions see that there is no sender left.
  ~WebView() override { engine_->view = nullptr; }

  // Every call makes a new object. That is enough because Settings stores nothing that two callers
  // would need to share.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    return hand_out(make<Settings>(engine_), settings);
  }
  // The address changes when the posted navigation task runs, not when Navigate is called. Right
  // after Navigate returns, this can still give the previous address.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    return copy_out(engine_->source, uri);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (!uri) return E_INVALIDARG;
    engine_->log.line("navigate " + utf8(uri));
    // Must come before the call to navigate: its task gives up unless its address is the last one
    // in this list.
    engine_->navigations.emplace_back(uri);
    engine_->navigate(uri);
    return S_OK;
  }
  // Stores the script without running it. The page player later searches the stored list for the
  // invoke key and checks each script's guard line, so both the order and the full text matter.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (!script) return E_INVALIDARG;
    engine_->startup_scripts.emplace_back(script);
    const std::string text = utf8(script);
    // The guard line, then the script's own first line: enough to tell them apart in order.
    const size_t guard_end = text.find('\n');
    // With the text "guard\nlet a;\nlet b;" this leaves "let a;\nlet b;", and the next statement
    // cuts it to "let a;". A script without a line break logs an empty first line.
    std::string own = guard_end == std::string::npos ? "" : text.substr(guard_end + 1);
    own = own.substr(0, own.find('\n')).substr(0, 120);
    engine_->log.line("startup-script " + std::to_string(engine_->startup_scripts.size()) +
                      " bytes=" + std::to_string(text.size()) + " first-line=" + own);
    // The id is the script's position counted from one. It is captured by value because the task
    // runs after this call has returned, and c_str() needs a living string then.
    const std::wstring id = std::to_wstring(engine_->startup_scripts.size());
    // Takes a reference, so the handler survives until the posted task runs even if the caller
    // releases its own. A null handler is accepted and the task then does nothing.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> done(handler);
    engine_->tasks.post([done, id] {
      if (done) done->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    if (!script) return E_INVALIDARG;
    // The whole script is kept, while the log line shows only its first 200 characters.
    // PagePlayer::executed_callback searches this list, so shortening the stored text could hide
    // an answer from it.
    engine_->executed.emplace_back(script);
    engine_->log.line("execute " + utf8(std::wstring_view(script).substr(0, 200)));
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> done(handler);
    // The page runs no script here: an expression that is the literal true answers true; any
    // other script answers null, as a statement does.
    const bool literal_true = std::wstring_view(script) == L"true";
    engine_->tasks.post([done, literal_true] {
      if (done) done->Invoke(S_OK, literal_true ? L"true" : L"null");
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    if (!uri) return E_INVALIDARG;
    // Engine::navigate asks these filters whether the launcher serves an address itself. The
    // context is only logged here, not stored beside the address.
    engine_->filters.emplace_back(uri);
    engine_->log.line("filter " + utf8(uri) +
                      " context=" + std::to_string(static_cast<int>(context)));
    return S_OK;
  }
// Defines the add and remove pair for one event, with `list` naming the Engine member that keeps
// its handlers. All the lists are given the same next_token counter. Only adding is logged;
// removing leaves no line.
#define STANDIN_EVENT(event, handler_type, list)                                              \
  HRESULT STDMETHODCALLTYPE add_##event(handler_type* handler, EventRegistrationToken* token) \
      override {                                                                              \
    engine_->log.line("add-handler " #event);                                                 \
    return engine_->list.add(handler, token, engine_->next_token);                            \
  }                                                                                           \
  HRESULT STDMETHODCALLTYPE remove_##event(EventRegistrationToken token) override {           \
    return engine_->list.remove(token);                                                       \
  }
  STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                resource_requested)
  STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, message_received)
  STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window)
  STANDIN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler,
                close_requested)
  STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading)
  STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                navigation_completed)
  STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed)
  STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                navigation_starting)
  STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                frame_navigation_starting)
  STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting)
  STANDIN_EVENT(IsDocumentPlayingAudioChanged,
                ICoreWebView2IsDocumentPlayingAudioChangedEventHandler, audio_changed)
#undef STANDIN_EVENT
  HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL* playing) override {
    if (!playing) return E_POINTER;
    *playing = engine_->playing_audio;
    return S_OK;
  }

 private:
  std::shared_ptr<Engine> engine_;
};

class Controller final : public Com<StubICoreWebView2Controller4> {
 public:
  // Building the controller also builds its web view, and the body then registers both with the
  // engine. Until this has run engine_->view is not set, and the content-loading and
  // navigation-completed events are dropped.
  explicit Controller(std::shared_ptr<Engine> engine)
      : Com({&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
             &IID_ICoreWebView2Controller3, &IID_ICoreWebView2Controller4}),
        engine_(std::move(engine)),
        view_(make<WebView>(engine_).get()) {
    // Plain pointers, not references: the engine must not keep these objects alive, since they
    // hold the engine through a shared_ptr. Each object's destructor resets its own pointer.
    engine_->view = view_.get();
    engine_->controller = this;
  }
  ~Controller() override { engine_->controller = nullptr; }
  // The caller receives its own reference and must release it. After Close the view is no longer
  // handed out, although view_ still holds it.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    if (engine_->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *view = view_.get();
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = engine_->bounds;
    return S_OK;
  }
  // Only stores and logs the rectangle; no window is moved. A RECT of 0,0,800,600 logs "bounds 0,0
  // 800x600". The player compares the stored value with the window's client area to see that the
  // launcher keeps the two in step.
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    engine_->bounds = bounds;
    engine_->log.line("bounds " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) +
                      " " + std::to_string(bounds.right - bounds.left) + "x" +
                      std::to_string(bounds.bottom - bounds.top));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    engine_->allow_external_drop = value;
    engine_->log.line("allow-external-drop " + flag(value));
    return S_OK;
  }
  // Written out by hand because this event belongs to the controller and the event macro exists
  // only inside WebView. It draws on the same token counter.
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    engine_->log.line("add-handler AcceleratorKeyPressed");
    return engine_->accelerator_key.add(handler, token, engine_->next_token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    return engine_->accelerator_key.remove(token);
  }
  // Ends the engine's side only. The parent window is not touched, so destroying it is left to the
  // caller, and the play waits for that as a separate condition.
  HRESULT STDMETHODCALLTYPE Close() override {
    engine_->log.line("controller-close");
    engine_->close();
    return S_OK;
  }

 private:
  // Must stay declared before view_. Members are initialised in declaration order, and the view is
  // built from this pointer; the other way round it would receive an empty one.
  std::shared_ptr<Engine> engine_;
  ComPtr<ICoreWebView2> view_;
};

class Environment final : public Com<StubICoreWebView2Environment> {
 public:
  explicit Environment(std::shared_ptr<Engine> engine)
      : Com({&IID_ICoreWebView2Environment}), engine_(std::move(engine)) {}
  ~Environment() override { engine_->environment = nullptr; }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // The null check matters here because the posted task invokes the handler without testing it
    // again.
    if (!handler || !IsWindow(parent)) return E_INVALIDARG;
    engine_->parent = parent;
    // A top-level window is its own root, so a root that differs from the parent means the parent
    // is a child window and logs 1.
    engine_->log.line("create-controller parent-is-child=" +
                      std::string(GetAncestor(parent, GA_ROOT) != parent ? "1" : "0"));
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done(handler);
    // The task captures this copy and not `this`, because the launcher may release the environment
    // before the task runs.
    auto engine = engine_;
    engine_->tasks.post([engine, done] {
      // The local reference ends with the task. The handler must take its own reference during
      // Invoke, or the controller and its view are destroyed as soon as it returns.
      auto controller = make<Controller>(engine);
      done->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  // A null reason or header text becomes an empty string, so the response never holds a null
  // pointer for either. The reference added before returning belongs to the caller.
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    if (!out) return E_POINTER;
    auto made = make<Response>(ComPtr<IStream>(content), status, reason ? reason : L"",
                               headers ? headers : L"");
    *out = made.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    // The same text that the loader's version function returns, so both ways of asking agree.
    return copy_out(L"0.0.0.0 stand-in", version);
  }

 private:
  std::shared_ptr<Engine> engine_;
};

}  // namespace

Engine::Engine() = default;
// Defined in this file, where page_player.h is included, so that destroying `player` sees the
// complete PagePlayer type.
Engine::~Engine() = default;

// Ownership runs one way: the environment holds the engine by shared_ptr, while the engine keeps
// only a plain pointer that ~Environment resets. The returned reference is therefore what keeps
// the environment alive.
ComPtr<ICoreWebView2Environment> make_environment(std::shared_ptr<Engine> engine) {
  auto made = make<Environment>(engine);
  engine->environment = made.get();
  return ComPtr<ICoreWebView2Environment>(made.get());
}

void Engine::raise_content_loading() {
  if (closed || !view) return;
  auto args = make<ContentLoadingArgs>();
  content_loading.raise(view, static_cast<ICoreWebView2ContentLoadingEventArgs*>(args.get()));
}

// Silent once the controller is closed or the view is gone, so a caller need not test that first.
// Pass 0 as the HTTP status when no answer arrived.
void Engine::raise_navigation_completed(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                        int http_status) {
  if (closed || !view) return;
  auto args = make<NavigationCompletedArgs>(success, status, http_status);
  navigation_completed.raise(view,
                             static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.get()));
}

void Engine::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  struct Args final : Com<StubICoreWebView2ProcessFailedEventArgs> {
    explicit Args(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : Com({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
    HRESULT STDMETHODCALLTYPE
    get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
      *out = kind_;
      return S_OK;
    }
    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
  };
  auto args = make<Args>(kind);
  process_failed.raise(view, static_cast<ICoreWebView2ProcessFailedEventArgs*>(args.get()));
}

// Posts the work, so the launcher sees the events only after its Navigate call has returned. The
// task ends in one of four ways: a failure the play asked for, an address nothing can load, a
// document the launcher serves through its filter, or the game's page, which is simply taken as
// loaded.
void Engine::navigate(std::wstring uri) {
  // The task queue is part of the engine, so a weak pointer keeps a waiting navigation from
  // prolonging the engine's life.
  std::weak_ptr<Engine> weak = weak_from_this();
  tasks.post([weak, uri] {
    auto engine = weak.lock();
    if (!engine || engine->closed) return;
    // A newer navigation replaced this one before it began.
    if (engine->navigations.empty() || engine->navigations.back() != uri) return;
    // Set before the outcome is known, so a navigation that fails still reports the address it
    // tried.
    engine->source = uri;
    // Taking the value also clears it, so exactly one navigation fails and the launcher's next
    // attempt can load. A navigation that was replaced has already returned above and does not use
    // it up.
    if (auto failure = std::exchange(engine->fail_next_navigation, std::nullopt)) {
      engine->log.line("engine: navigation to " + utf8(uri) + " fails with web error status " +
                       std::to_string(static_cast<int>(*failure)));
      // No content-loading event, no entry in documents and no call to the player: a failed
      // attempt never counts as a load.
      engine->raise_navigation_completed(false, *failure, 0);
      return;
    }
    const bool web = uri.starts_with(L"https://") || uri.starts_with(L"http://");
    if (!web) {
      // No scheme of that name is registered with the engine: nothing can load it.
      engine->log.line("engine: no page can load at " + utf8(uri) +
                       " (not http or https, and no filter catches it)");
      engine->raise_navigation_completed(false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 0);
      return;
    }
    // Tested before the game's page is assumed, because the launcher's own pages also have http
    // addresses and must really be requested.
    if (engine->caught_by_filter(uri)) {
      // The launcher serves the document itself: the engine asks for it through the filter.
      auto get = std::make_shared<Exchange>();
      get->method = L"GET";
      get->uri = uri;
      get->headers = {{L"Accept", L"text/html"}};
      engine->send(get, [weak, get, uri] {
        auto e = weak.lock();
        // Checked again because the launcher may have closed the view or navigated elsewhere while
        // the request was being answered.
        if (!e || e->closed || e->navigations.back() != uri) return;
        e->log.line("engine: document " + utf8(uri) + " served " + std::to_string(get->status) +
                    " " + get->header("Content-Type") +
                    " bytes=" + std::to_string(get->response_body.size()));
        // A request that got no answer is recorded with status 0, so a check for 200 cannot
        // mistake it for a served page.
        e->documents.emplace_back(uri, get->answered ? get->status : 0);
        e->raise_content_loading();
        // Statuses below 400 count as success: 200 or 204 succeed, 404 does not.
        e->raise_navigation_completed(get->answered && get->status < 400,
                                      COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, get->status);
        // There is no player yet if one of the launcher's own pages loads before the game's page,
        // since only the branch below creates it.
        if (e->player) e->player->navigated(uri);
      });
      return;
    }
    // The game's host: the page loads (nothing is fetched; the stand-in plays the page).
    engine->raise_content_loading();
    engine->raise_navigation_completed(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200);
    // Created by the first game page and kept across reloads, so the play continues through them.
    // The launcher has already had both load events when the player hears of the page.
    if (!engine->player) engine->player = std::make_unique<PagePlayer>(*engine);
    engine->player->navigated(uri);
  });
}

void Engine::close() {
  // Set before the lists are emptied. Waiting navigations and the two load events test this flag,
  // so they do nothing from here on. The recorded navigations, documents and scripts stay readable
  // for the play's last checks.
  closed = true;
  resource_requested.clear();
  message_received.clear();
  new_window.clear();
  close_requested.clear();
  content_loading.clear();
  navigation_completed.clear();
  process_failed.clear();
  held_requests.clear();
}

}  // namespace standin
