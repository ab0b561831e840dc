// What a game does besides calling the bridge: it plays sound, and the player saves a file from
// it. The engine's events for both, raised as the engine documents them, and what the launcher
// does with them checked where it shows: the thread's execution state, and the download's
// arguments after the launcher's own save dialog (driven here as the player would fill it).
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/windows/standin_engine/engine.h"
#include "tests/windows/standin_engine/page_player.h"

namespace standin {
namespace {

constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;

// Whether this thread (the launcher's UI thread, which runs the stand-in's tasks) keeps the
// display awake. The system answers the state it replaces, so it is read by putting a state and
// putting the answer back.
bool display_kept_awake() {
  const EXECUTION_STATE was = SetThreadExecutionState(kAwake);
  SetThreadExecutionState(was ? was : ES_CONTINUOUS);
  return (was & ES_DISPLAY_REQUIRED) != 0;
}

class NavigationStartingArgs final : public Com<StubICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::wstring uri, bool user)
      : Com({&IID_ICoreWebView2NavigationStartingEventArgs}), uri_(std::move(uri)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return answer(user, user_); }

 private:
  std::wstring uri_;
  bool user_;
};

class DownloadOperation final : public Com<StubICoreWebView2DownloadOperation> {
 public:
  explicit DownloadOperation(std::wstring uri)
      : Com({&IID_ICoreWebView2DownloadOperation}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }

 private:
  std::wstring uri_;
};

class Deferral final : public Com<StubICoreWebView2Deferral> {
 public:
  explicit Deferral(bool& completed) : Com({&IID_ICoreWebView2Deferral}), completed_(completed) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    completed_ = true;
    return S_OK;
  }

 private:
  bool& completed_;
};

// A download's arguments, recording what the launcher made of it.
struct Download final : Com<StubICoreWebView2DownloadStartingEventArgs> {
  Download(std::wstring uri, std::wstring proposed)
      : Com({&IID_ICoreWebView2DownloadStartingEventArgs}),
        uri(std::move(uri)),
        result_path(std::move(proposed)) {}
  HRESULT STDMETHODCALLTYPE
  get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
    return hand_out(make<DownloadOperation>(uri), operation);
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return answer(value, cancel); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override {
    return copy_out(result_path, path);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    if (!path) return E_INVALIDARG;
    result_path = path;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return answer(value, handled); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    deferred = true;
    return hand_out(make<Deferral>(completed), deferral);
  }

  std::wstring uri, result_path;
  BOOL cancel = FALSE, handled = FALSE;
  bool deferred = false, completed = false;
};

// A key press the engine offers the window before the page sees it.
struct AcceleratorKey final : Com<StubICoreWebView2AcceleratorKeyPressedEventArgs> {
  explicit AcceleratorKey(UINT key)
      : Com({&IID_ICoreWebView2AcceleratorKeyPressedEventArgs}), key(key) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    return answer(kind, COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN);
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* out) override { return answer(out, key); }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* out) override {
    return answer(out, static_cast<INT>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16 | 1));
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return answer(out, handled); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  UINT key;
  BOOL handled = FALSE;
};

// Ctrl held or let go, as this thread's keyboard state says (what a shortcut table reads).
void hold_control(bool held) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The save dialog the launcher shows: a visible dialog of this thread, owned by `owner`.
HWND save_dialog(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (IsWindowVisible(window) && std::wstring_view(name) == L"#32770" &&
            GetWindow(window, GW_OWNER) == s->owner) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

std::vector<PagePlayer::Step> PagePlayer::game_steps() {
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all;

  // The window has left full screen by now: only the sound keeps the display awake.
  all.push_back([this, &log, &engine](Next next) {
    log.line("step the page plays sound");
    const bool before = display_kept_awake();
    engine.playing_audio = true;
    engine.audio_changed.raise(engine.view, static_cast<IUnknown*>(nullptr));
    wait_for(
        "the display to be kept awake", [] { return display_kept_awake(); },
        [this, &log, &engine, before, next](bool during) {
          engine.playing_audio = false;
          engine.audio_changed.raise(engine.view, static_cast<IUnknown*>(nullptr));
          wait_for(
              "the display to be let go", [] { return !display_kept_awake(); },
              [&log, before, during, next](bool after) {
                log.verdict("the display is kept awake while the page plays sound, and only then",
                            !before && during && after,
                            std::string("awake before: ") + (before ? "yes" : "no") +
                                ", while playing: " + (during ? "yes" : "no") +
                                ", let go after: " + (after ? "yes" : "no"));
                next();
              });
        });
  });

  auto navigation = [&engine](bool top, const std::wstring& uri, bool user) {
    auto args = make<NavigationStartingArgs>(uri, user);
    auto* raw = static_cast<ICoreWebView2NavigationStartingEventArgs*>(args.get());
    (top ? engine.navigation_starting : engine.frame_navigation_starting).raise(engine.view, raw);
  };
  auto download = [&engine](const std::wstring& uri) {
    auto args = make<Download>(uri, L"C:\\users\\player\\Downloads\\save.dat");
    engine.download_starting.raise(
        engine.view, static_cast<ICoreWebView2DownloadStartingEventArgs*>(args.get()));
    return args;
  };

  all.push_back([&log, navigation, download](Next next) {
    log.line("step downloads the player did not start in the game's document");
    auto unasked = download(L"https://play.quillmar.com/unasked.dat");
    navigation(false, L"https://ads.example/frame.dat", true);
    auto framed = download(L"https://ads.example/frame.dat");
    navigation(true, L"https://play.quillmar.com/scripted.dat", false);
    auto scripted = download(L"https://play.quillmar.com/scripted.dat");
    bool ok = true;
    for (const auto& d : {unasked, framed, scripted}) {
      ok = ok && d->cancel && !d->deferred && d->result_path.ends_with(L"\\save.dat");
    }
    log.verdict("each is cancelled at once, nothing asked and no path given", ok);
    next();
  });

  all.push_back([this, &log, navigation, download](Next next) {
    log.line("step the player saves a file");
    navigation(true, L"https://play.quillmar.com/save.dat?slot=1", true);
    auto saved = download(L"https://play.quillmar.com/save.dat?slot=1");
    const bool held = saved->deferred && !saved->cancel && !saved->completed;
    log.verdict("the download waits for the player", held);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring chosen =
        std::wstring(temp) + L"standin-chosen-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    HWND owner = root();
    wait_for(
        "the launcher's save dialog", [owner] { return save_dialog(owner) != nullptr; },
        [this, &log, saved, chosen, owner, next](bool shown) {
          HWND dialog = save_dialog(owner);
          // The file name box of the system's dialog: an edit box, in a combo box on newer
          // systems (cmb13), alone on older ones (edt1).
          HWND box = nullptr;
          if (dialog) {
            box = GetDlgItem(dialog, 0x47c);
            if (!box) box = GetDlgItem(dialog, 0x480);
          }
          wchar_t name[MAX_PATH] = {};
          if (box) GetWindowTextW(box, name, MAX_PATH);
          log.verdict("the save dialog opens with the suggested name",
                      shown && dialog && std::wstring_view(name) == L"save.dat", utf8(name));
          if (box) {
            SetWindowTextW(box, chosen.c_str());
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
          }
          wait_for(
              "the launcher to finish with the download", [saved] { return saved->completed; },
              [&log, saved, chosen, next](bool done) {
                log.verdict(
                    "the file goes where the player chose, with no download bubble",
                    done && !saved->cancel && saved->handled && saved->result_path == chosen,
                    utf8(saved->result_path));
                next();
              });
        });
  });
  return all;
}

// The engine's browser process ends: by the engine's rule that web view is dead, and the
// launcher must make a new one. The first engine raises the failure; the launcher's new
// environment is a second engine in this process, which finds what the first left for it in the
// process environment and checks the web view it is asked to make.
std::vector<PagePlayer::Step> PagePlayer::browser_exit_steps() {
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all;
  all.push_back([&log, &engine](Next) {
    log.line("step the browser process exits");
    SetEnvironmentVariableW(L"QUILLMAR_STANDIN_PLAY", L"after-browser-exit");
    SetEnvironmentVariableW(L"QUILLMAR_STANDIN_FIRST_SCRIPTS",
                            std::to_wstring(engine.startup_scripts.size()).c_str());
    engine.raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    // Nothing more from this engine: the next step is the new one's.
  });
  return all;
}

std::vector<PagePlayer::Step> PagePlayer::after_browser_exit_steps() {
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all;
  all.push_back([this, &log, &engine](Next next) {
    log.line("step a new web view after the browser process exited");
    wchar_t first[16] = {};
    GetEnvironmentVariableW(L"QUILLMAR_STANDIN_FIRST_SCRIPTS", first, 16);
    log.verdict("the new web view gets every start-up script again",
                std::to_wstring(engine.startup_scripts.size()) == first,
                std::to_string(engine.startup_scripts.size()) + " of " + utf8(first));
    log.verdict(
        "it shows the game page again",
        home_.starts_with(L"https://") && home_.find(L"/QUILLMAR.html") != std::wstring::npos,
        utf8(home_));
    RECT client{};
    GetClientRect(root(), &client);
    log.verdict("it fills the same window",
                engine.bounds.right - engine.bounds.left == client.right &&
                    engine.bounds.bottom - engine.bounds.top == client.bottom);
    next();
  });
  all.push_back(closing_step());
  return all;
}

// A local page sets a window menu with a shortcut; the key pressed in the web view reaches the
// menu item (its channel hears it), and a key with no shortcut is left to the page.
std::vector<PagePlayer::Step> PagePlayer::menu_shortcut_steps() {
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all = local_page_steps();
  all.push_back([this, &log](Next next) {
    log.line("step a window menu with a shortcut");
    auto x = ipc("plugin:menu|new",
                 R"({"kind":"Menu","options":{"id":"bar","items":[{"text":"Game","items":[)"
                 R"({"id":"save","text":"Save","accelerator":"CmdOrCtrl+S",)"
                 R"("handler":"__CHANNEL__:4242"}]}]},"handler":null})");
    send(x, [this, x, &log, next] {
      const size_t comma = x->response_body.find(',');
      const std::string rid =
          x->response_body.substr(1, comma == std::string::npos ? 0 : comma - 1);
      log.verdict("the menu is made", x->header("Shell-Response") == "ok" && !rid.empty(),
                  describe(*x));
      auto set = ipc("plugin:menu|set_as_window_menu", R"({"rid":)" + rid + R"(,"window":null})");
      send(set, [set, &log, next] {
        log.verdict("it is the window's menu", set->header("Shell-Response") == "ok",
                    describe(*set));
        next();
      });
    });
  });
  all.push_back([this, &log, &engine](Next next) {
    log.line("step its shortcut pressed in the web view");
    auto press = [&engine](UINT key) {
      auto args = make<AcceleratorKey>(key);
      engine.accelerator_key.raise(
          engine.controller, static_cast<ICoreWebView2AcceleratorKeyPressedEventArgs*>(args.get()));
      return args;
    };
    auto bare = press('S');
    hold_control(true);
    auto other = press('K');
    auto shortcut = press('S');
    hold_control(false);
    log.verdict("a key with no shortcut is left to the page, S without Ctrl too",
                !other->handled && !bare->handled);
    log.verdict("the shortcut's key is taken from the page", shortcut->handled != FALSE);
    wait_for(
        "the menu item's channel to hear it", [this] { return executed_callback(4242); },
        [this, &log, next](bool heard) {
          std::string script;
          executed_callback(4242, &script);
          log.verdict("the menu item's channel hears it", heard, script.substr(0, 200));
          next();
        });
  });
  all.push_back(closing_step());
  return all;
}

}  // namespace standin
