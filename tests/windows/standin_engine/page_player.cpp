/*
 * Plays the page's part against the launcher: it sends requests, posts messages and raises engine
 * events, then logs a verdict on each reaction. The play is a list of steps picked at the first
 * navigation. Each step is posted to the engine's task queue and passes control on by calling the
 * function it is given, once. Steps share the invoke key, the origin, the callback counter and the
 * load count, and later ones rely on the window size and failure count left by earlier ones. A
 * failed verdict is logged and the play goes on.
 */
#include "tests/windows/standin_engine/page_player.h"

#include <objbase.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "tests/windows/standin_engine/engine.h"

namespace standin {
namespace {

constexpr ULONGLONG kBodyLimit = 256ULL << 20;  // the transport's limit on one body

// encodeURIComponent, for command names.
std::string uri_component(std::string_view text) {
  // "plugin:app|bundle_type" becomes "plugin%3Aapp%7Cbundle_type". The loop variable is unsigned
  // because std::isalnum is undefined for negative values, which bytes above 127 could otherwise
  // be.
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminator.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The quoted JSON text of a plain string.
std::string quoted(std::string_view text) {
  // Only quotes and backslashes are escaped, so the text must hold no line breaks or other control
  // characters. The input a"b gives "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// The invoke key as the transport script holds it: JSON.parse('"<key>"').
std::string invoke_key_of(const std::vector<std::wstring>& scripts) {
  // The marker ends with the key's opening quote, so the key runs from there to the next quote:
  // JSON.parse('"ab12"') gives ab12. The marker must match the script's text exactly, spaces
  // included. The result is empty if no script has both the marker and a closing quote.
  const std::wstring marker = L"const invokeKey = JSON.parse('\"";
  for (const auto& script : scripts) {
    const size_t at = script.find(marker);
    if (at == std::wstring::npos) continue;
    const size_t from = at + marker.size();
    const size_t end = script.find(L'"', from);
    if (end != std::wstring::npos) return utf8(script.substr(from, end - from));
  }
  return {};
}

std::string origin_of(const std::wstring& url) {
  const size_t scheme = url.find(L"://");
  if (scheme == std::wstring::npos) return {};
  const size_t path = url.find_first_of(L"/?#", scheme + 3);
  return utf8(url.substr(0, path));
}

bool contains(const std::wstring& text, std::string_view part) {
  return text.find(wide(part)) != std::wstring::npos;
}

// Gives the header `name` the value `value`, as a page's request could have it.
void set_header(Exchange& x, std::wstring_view name, const std::wstring& value) {
  // Replaces a header that ipc has already put in. A name that is not there is not added, and the
  // comparison is case-sensitive.
  for (auto& h : x.headers)
    if (h.first == name) h.second = value;
}

}  // namespace

// The detail text for verdicts. The body is cut to 200 bytes so that a large answer does not flood
// the log.
std::string describe(const Exchange& x) {
  return "status " + std::to_string(x.status) + ", Shell-Response " +
         (x.header("Shell-Response").empty() ? "(none)" : x.header("Shell-Response")) + ", body " +
         x.response_body.substr(0, 200);
}

PagePlayer::PagePlayer(Engine& engine) : engine_(engine) {
  // The document's id, drawn at random as the transport script draws it: 32 hex digits.
  GUID guid{};
  CoCreateGuid(&guid);
  unsigned char bytes[16];
  std::memcpy(bytes, &guid, sizeof bytes);
  for (unsigned char b : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    document_id_ += hex;
  }
}

HWND PagePlayer::root() const {
  return root_;
}

// The engine calls this at the end of each successful or served load. The first call fixes the
// home address and starts the play; later calls only count loads. Other pages, such as the error
// page, leave loads_ alone, which lets steps wait for the game page in particular.
void PagePlayer::navigated(const std::wstring& uri) {
  if (!started_) {
    started_ = true;
    home_ = uri;
    origin_ = origin_of(uri);
    // Looked up once and kept, because the web view's parent window is gone by the end of the play
    // while the top-level window is still needed.
    root_ = GetAncestor(engine_.parent, GA_ROOT);
    // QUILLMAR_STANDIN_PLAY picks the page: the whole play, "bundle-type" or "menu-shortcut"
    // (a local page each), or the
    // browser process's end ("browser-exit", which hands over to "after-browser-exit").
    wchar_t play[32] = {};
    // If the variable is unset the buffer stays empty, and an empty or unknown name picks the
    // whole play.
    GetEnvironmentVariableW(L"QUILLMAR_STANDIN_PLAY", play, 32);
    const std::wstring_view mode = play;
    steps_ = mode == L"bundle-type"          ? bundle_type_steps()
             : mode == L"menu-shortcut"      ? menu_shortcut_steps()
             : mode == L"browser-exit"       ? browser_exit_steps()
             : mode == L"after-browser-exit" ? after_browser_exit_steps()
                                             : steps();
    // Only posts the first step, so the count below is updated before any step reads it.
    run(0);
  }
  if (uri == home_) ++loads_;
}

// Posting each step, instead of calling it from the one before, returns to the message loop in
// between so that the launcher can handle its own messages. It also keeps the call stack flat.
// Running past the last step simply ends the play.
void PagePlayer::run(size_t at) {
  // Holds the engine, and with it the player and the steps, until the task has run, even if the
  // launcher has released everything else.
  auto keep = engine_.shared_from_this();
  engine_.tasks.post([keep, at] {
    PagePlayer& self = *keep->player;
    if (at >= self.steps_.size()) return;
    self.steps_[at]([keep, at] { keep->player->run(at + 1); });
  });
}

// Belongs at the end of a play: it ignores the function it is given, so nothing after it would
// run. The totals are written before the close message goes out, because the process may end soon
// after. The message is posted, so the launcher handles it after this step has returned.
PagePlayer::Step PagePlayer::closing_step() {
  return [this](Next) {
    engine_.log.line("step the player closes the window");
    engine_.log.finish();
    PostMessageW(root(), WM_CLOSE, 0, 0);
  };
}

// Polls about every 50 ms and calls `then` exactly once, with true when the check holds or false
// when the time is up. Returning true from the task keeps the polling going, false ends it. The
// check is made before the clock is read, so a condition met right at the deadline still counts.
void PagePlayer::wait_for(std::string what, std::function<bool()> check,
                          std::function<void(bool)> then, UINT limit_ms) {
  auto keep = engine_.shared_from_this();
  const ULONGLONG until = GetTickCount64() + limit_ms;
  engine_.tasks.every(50, [keep, what, check, then, until] {
    if (check()) {
      then(true);
      return false;
    }
    if (GetTickCount64() < until) return true;
    keep->log.line("gave up waiting for " + what);
    then(false);
    return false;
  });
}

// Builds a call as the page's bridge would send it, but does not send it, so a step can first
// spoil a header or the body. The key and origin are read at this moment: a step that changes
// either must run before the call is built.
std::shared_ptr<Exchange> PagePlayer::ipc(const std::string& cmd, const std::string& json) {
  auto x = std::make_shared<Exchange>();
  x->uri = L"http://ipc.localhost/" + wide(uri_component(cmd));
  // Each call takes two ids, the first for success and the next for an error. If the counter is 7,
  // the call uses 7 and 8 and the following one starts at 9.
  const unsigned callback = next_callback_;
  next_callback_ += 2;
  x->headers = {{L"Content-Type", L"application/json"},
                {L"Shell-Callback", std::to_wstring(callback)},
                {L"Shell-Error", std::to_wstring(callback + 1)},
                {L"Shell-Invoke-Key", wide(key_)},
                {L"Shell-Document", wide(document_id_)},
                {L"Origin", wide(origin_)}};
  x->body = memory_stream(json);
  return x;
}

void PagePlayer::send(std::shared_ptr<Exchange> exchange, Next then) {
  engine_.send(std::move(exchange), std::move(then));
}

// A string message has two forms: the text itself and the same text as quoted JSON. Both are
// passed on so the launcher can read either.
void PagePlayer::post_message(const std::string& text) {
  post(quoted(text), text);
}

// Leaving out as_string models a page that posts an array or object, for which the string getter
// fails. The key reports in the play are sent that way.
void PagePlayer::post(const std::string& json, std::optional<std::string> as_string) {
  struct Args final : Com<StubICoreWebView2WebMessageReceivedEventArgs> {
    Args(std::wstring source, std::wstring json, std::optional<std::wstring> text)
        : Com({&IID_ICoreWebView2WebMessageReceivedEventArgs}),
          source(std::move(source)),
          json(std::move(json)),
          text(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return copy_out(source, out); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
      return copy_out(json, out);
    }
    // As the engine documents it: a message that is not a string has no string form.
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
      if (!text) {
        if (out) *out = nullptr;
        return E_INVALIDARG;
      }
      return copy_out(*text, out);
    }
    std::wstring source, json;
    std::optional<std::wstring> text;
  };
  std::optional<std::wstring> text;
  if (as_string) text = wide(*as_string);
  // The source is the engine's address at this moment, so the launcher sees the message as coming
  // from the page currently shown.
  auto args = make<Args>(engine_.source, wide(json), std::move(text));
  engine_.message_received.raise(
      engine_.view, static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.get()));
}

bool PagePlayer::executed_callback(unsigned id, std::string* script) const {
  // The bracket and the comma fix both ends of the number: a search for id 12 matches
  // "runCallback(12," but neither 112 nor 123.
  const std::string call = "runCallback(" + std::to_string(id) + ",";
  // Looks at every script executed since the start and returns the first match, so an id must not
  // be used twice. `script` may be null when only the yes or no matters, and it stays unchanged if
  // nothing matches.
  for (const auto& s : engine_.executed) {
    if (contains(s, call)) {
      if (script) *script = utf8(s);
      return true;
    }
  }
  return false;
}

std::vector<PagePlayer::Step> PagePlayer::local_page_steps() {
  // The steps run long after this function has returned. Capturing these references is still
  // valid, because they refer to the engine and its log and not to local variables, and run keeps
  // the engine alive.
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all;
  all.push_back([this, &log, &engine](Next next) {
    log.line("step the start-up scripts");
    key_ = invoke_key_of(engine.startup_scripts);
    log.verdict("the invoke key is in a start-up script", !key_.empty());
    next();
  });
  // The page follows a link to the launcher's own pages: the engine loads them through the
  // launcher's filter, and their calls come from that origin.
  all.push_back([this, &log, &engine](Next next) {
    const std::wstring local = L"http://shell.localhost/";
    log.line("step the page goes to " + utf8(local));
    // Does what WebView::Navigate does, without its log line, since here the page moves and not
    // the launcher. The entry must come first, or the posted navigation would find another address
    // last in the list and drop itself.
    engine.navigations.push_back(local);
    engine.navigate(local);
    wait_for(
        "the launcher's own page",
        [&engine, local] {
          return std::any_of(engine.documents.begin(), engine.documents.end(),
                             [&](const auto& d) { return d.first == local && d.second == 200; });
        },
        [this, &log, local, next](bool ok) {
          log.verdict("the launcher serves its own page", ok, utf8(local));
          // From here on ipc sends this origin. The order matters: the game page's origin is
          // refused bundle_type, as the whole play checks.
          origin_ = origin_of(local);
          next();
        });
  });
  return all;
}

std::vector<PagePlayer::Step> PagePlayer::bundle_type_steps() {
  Log& log = engine_.log;
  std::vector<Step> all = local_page_steps();
  all.push_back([this, &log](Next next) {
    log.line("step which installer put the program here");
    auto x = ipc("plugin:app|bundle_type", "{}");
    // The exchange is captured by its own completion, so the answer it holds is still there to be
    // read.
    send(x, [x, &log, next] {
      log.line("bundle_type " + x->response_body);
      log.verdict("bundle_type is answered",
                  x->status == 200 && x->header("Shell-Response") == "ok", describe(*x));
      next();
    });
  });
  all.push_back(closing_step());
  return all;
}

// The order of these steps is part of the test. The window leaves full screen before its size is
// set, the size is then used by the key checks, the process failures add up to the reload cap, and
// closing the view comes last because no page is left after it.
std::vector<PagePlayer::Step> PagePlayer::steps() {
  Log& log = engine_.log;
  Engine& engine = engine_;
  std::vector<Step> all;

  all.push_back([this, &log](Next next) {
    log.line("step the game page loads");
    const bool ok = home_.starts_with(L"https://") && contains(home_, "/QUILLMAR.html?mp=1");
    log.verdict("the window opens the game page over https", ok, utf8(home_));
    next();
  });

  all.push_back([this, &log, &engine](Next next) {
    log.line("step the start-up scripts");
    key_ = invoke_key_of(engine.startup_scripts);
    log.verdict("the invoke key is in a start-up script", !key_.empty());
    const auto& scripts = engine.startup_scripts;
    // The size test comes first so that the two indexed scripts exist. It also covers the guard
    // checks below, which would hold trivially for an empty list.
    log.verdict("the first start-up script defines the page's ipc global, the second relays it",
                scripts.size() > 1 && contains(scripts[0], "Object.defineProperty(window, 'ipc'") &&
                    contains(scripts[1], "__SHELL_IPC_MESSAGE__") &&
                    contains(scripts[1], "chrome.webview"));
    const bool guarded = std::all_of(scripts.begin(), scripts.end(), [](const std::wstring& s) {
      return s.starts_with(L"if (window !== window.top");
    });
    log.verdict("every start-up script stops itself outside the top document", guarded);
    // The error page gets no bridge: the guard names it as the engine loads it.
    const bool error_page_left_out =
        std::all_of(scripts.begin(), scripts.end(), [](const std::wstring& s) {
          // Only the first line is searched. The address appearing further down in a script would
          // not stop that script from running.
          return contains(s.substr(0, s.find(L'\n')), R"(["http://error.shell.localhost/"])");
        });
    log.verdict("every start-up script leaves out the error page at its engine address",
                error_page_left_out);
    next();
  });

  // A cross-origin fetch with the bridge's headers is preceded by the engine's preflight.
  all.push_back([this, &log](Next next) {
    log.line("step preflight");
    auto x = ipc("plugin:window|set_fullscreen", "");
    // Turns the call into a preflight. The headers are replaced as a whole, so neither the invoke
    // key nor the callback ids travel with it; the launcher has to allow it from the requested
    // header names alone.
    x->method = L"OPTIONS";
    x->body = nullptr;
    x->headers = {{L"Origin", wide(origin_)},
                  {L"Access-Control-Request-Method", L"POST"},
                  {L"Access-Control-Request-Headers",
                   L"content-type,shell-callback,shell-document,shell-error,shell-invoke-key"}};
    send(x, [x, &log, next] {
      log.verdict("the preflight is allowed",
                  x->status == 200 && x->header("Access-Control-Allow-Origin") == "*" &&
                      x->header("Access-Control-Allow-Headers") == "*",
                  describe(*x));
      next();
    });
  });

  all.push_back([this, &log](Next next) {
    log.line("step leave full screen");
    auto x = ipc("plugin:window|set_fullscreen", R"({"label":"main","value":false})");
    send(x, [this, x, &log, next] {
      log.verdict(
          "set_fullscreen false is answered ok",
          x->status == 200 && x->header("Shell-Response") == "ok" && x->response_body == "null",
          describe(*x));
      HWND window = root();
      // The answer and the window's change are checked separately, so the step polls the style.
      // WS_CAPTION is made of two bits, hence the comparison with the full mask: a window with
      // only a thin border would pass a plain nonzero test.
      wait_for(
          "the window to leave full screen",
          [window] { return (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; },
          [window, &log, next](bool ok) {
            RECT r{};
            GetWindowRect(window, &r);
            log.verdict("the window has its frame back", ok,
                        std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
            next();
          });
    });
  });

  all.push_back([this, &log, &engine](Next next) {
    log.line("step set the size");
    auto x = ipc("plugin:window|set_size",
                 R"({"label":"main","value":{"Physical":{"width":800,"height":600}}})");
    send(x, [this, x, &log, &engine, next] {
      log.verdict("set_size is answered ok",
                  x->status == 200 && x->header("Shell-Response") == "ok", describe(*x));
      HWND window = root();
      wait_for(
          "the client area to be 800x600 and the web view to fill it",
          [window, &engine] {
            // A client rectangle starts at 0,0, so right and bottom are its width and height. The
            // web view's bounds can start elsewhere, so there the differences are compared.
            RECT c{};
            GetClientRect(window, &c);
            const RECT& b = engine.bounds;
            return c.right == 800 && c.bottom == 600 && b.right - b.left == 800 &&
                   b.bottom - b.top == 600;
          },
          [window, &log, &engine, next](bool ok) {
            RECT c{};
            GetClientRect(window, &c);
            log.verdict("the window's client area is 800x600 and the web view follows", ok,
                        "client " + std::to_string(c.right) + "x" + std::to_string(c.bottom) +
                            ", web view " +
                            std::to_string(engine.bounds.right - engine.bounds.left) + "x" +
                            std::to_string(engine.bounds.bottom - engine.bounds.top));
            next();
          });
    });
  });

  // Keys the page left alone, as its start-up script reports them: F11 and Alt+Enter toggle full
  // screen, a key with another modifier does nothing (were it to toggle, F11 after it would
  // leave the window framed and the wait would fail).
  all.push_back([this, &log](Next next) {
    log.line("step keys the page left alone");
    HWND window = root();
    auto framed = [window] {
      return (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    };
    // After the key's name, the first flag stands for Alt and the second for Ctrl, going by the
    // messages in this step. This one is Ctrl+F11, the next is plain F11, and the later Enter
    // message is Alt+Enter.
    post(R"(["unhandled-key","F11",false,true,false,false])");
    post(R"(["unhandled-key","F11",false,false,false,false])");
    wait_for(
        "F11 to make the window full screen", [framed] { return !framed(); },
        [this, &log, next, framed](bool ok) {
          log.verdict("F11 enters full screen, Ctrl+F11 is left alone", ok);
          post(R"(["unhandled-key","Enter",true,false,false,false])");
          // Waited for only after the F11 check, or the window could still be framed from before
          // and the check would pass at once. The 800x600 compared below was set by the size step.
          wait_for(
              "Alt+Enter to give the window its frame back", framed, [this, &log, next](bool back) {
                RECT c{};
                GetClientRect(root(), &c);
                log.verdict("Alt+Enter leaves full screen with the size from before",
                            back && c.right == 800 && c.bottom == 600,
                            "client " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
                next();
              });
        });
  });

  for (auto& step : game_steps()) all.push_back(std::move(step));

  all.push_back([this, &log](Next next) {
    log.line("step a command the game page may not call");
    auto x = ipc("plugin:app|bundle_type", "{}");
    send(x, [x, &log, next] {
      // A refused command still has HTTP status 200; the refusal shows in the Shell-Response
      // header. The body is JSON, so the expected text includes the quotes around the message.
      log.verdict("it is refused with the exact text",
                  x->status == 200 && x->header("Shell-Response") == "error" &&
                      x->response_body == R"("Command plugin:app|bundle_type not allowed by ACL")",
                  describe(*x));
      next();
    });
  });

  all.push_back([this, &log](Next next) {
    log.line("step a wrong invoke key");
    auto x = ipc("plugin:window|center", R"({"label":"main"})");
    for (auto& [name, value] : x->headers) {
      if (name == L"Shell-Invoke-Key") value = L"0123456789abcdef";
    }
    send(x, [x, &log, next] {
      // The engine needs an answer to a request it was told to hold: an empty 500, no call.
      log.verdict("it gets no call's answer",
                  x->header("Shell-Response").empty() && x->response_body.empty() &&
                      (!x->answered || x->status == 500),
                  describe(*x));
      next();
    });
  });

  // The transport's refusals, each a text answer.
  struct Refusal {
    const char* name;
    // Changes one thing in a call that is otherwise valid, so the refusal can only come from that
    // change.
    std::function<void(Exchange&)> change;
    int status;
    // Normally the whole expected body. A text ending in ": " is only its beginning, and at least
    // one more character must follow.
    std::string text;
  };
  // Shared because the steps outlive this function. Each step and its completion hold the list and
  // an index, so the entries stay valid until the last one has used them.
  auto refusals = std::make_shared<std::vector<Refusal>>(std::vector<Refusal>{
      {"GET", [](Exchange& x) { x.method = L"GET"; }, 405, "only POST and OPTIONS are allowed"},
      {"no Shell-Callback header",
       [](Exchange& x) {
         std::erase_if(x.headers, [](const auto& h) { return h.first == L"Shell-Callback"; });
       },
       500, "missing Shell-Callback header"},
      {"a Shell-Error that is no number", [](Exchange& x) { set_header(x, L"Shell-Error", L"x1"); },
       500, "Shell error header value must be a numeric string"},
      {"an unknown content type", [](Exchange& x) { set_header(x, L"Content-Type", L"text/html"); },
       500, "content type text/html is not implemented"},
      {"an opaque origin", [](Exchange& x) { set_header(x, L"Origin", L"null"); }, 500,
       "Origin header is not a valid URL"},
      {"a body over the limit",
       [](Exchange& x) {
         set_header(x, L"Content-Type", L"application/octet-stream");
         // One byte over: the limit is 268435456 bytes and this stream has 268435457.
         x.body = generated_stream(kBodyLimit + 1);
       },
       500, "request body is larger than 256 MiB"},
      {"a body whose reading fails part-way",
       [](Exchange& x) { x.body = failing_stream(1000, STG_E_READFAULT); }, 500,
       "failed to read the request body: "},
  });
  for (size_t i = 0; i < refusals->size(); ++i) {
    all.push_back([this, &log, refusals, i](Next next) {
      const Refusal& r = (*refusals)[i];
      log.line(std::string("step the transport refuses ") + r.name);
      auto x = ipc("plugin:window|center", R"({"label":"main"})");
      r.change(*x);
      send(x, [x, &log, refusals, i, next] {
        const Refusal& r = (*refusals)[i];
        // A read failure's text goes on with the system's reason.
        const bool text_ok = r.text.ends_with(": ") ? x->response_body.starts_with(r.text) &&
                                                          x->response_body.size() > r.text.size()
                                                    : x->response_body == r.text;
        log.verdict(std::string("refused: ") + r.name,
                    x->status == r.status && text_ok && x->header("Content-Type") == "text/plain",
                    describe(*x));
        next();
      });
    });
  }

  // The fallback carrier: the call as the bridge posts it once the scheme has failed.
  all.push_back([this, &log](Next next) {
    log.line("step posted messages");
    // Builds the message text by hand. The command, key and document id are quoted here, but the
    // payload is inserted as it stands and must already be valid JSON.
    auto message = [this](const std::string& cmd, unsigned callback, const std::string& key,
                          const std::string& payload) {
      return "{\"cmd\":" + quoted(cmd) + ",\"callback\":" + std::to_string(callback) +
             ",\"error\":" + std::to_string(callback + 1) +
             ",\"options\":{\"headers\":{\"Shell-Document\":" + quoted(document_id_) +
             "},\"customProtocolIpcBlocked\":true},\"payload\":" + payload +
             ",\"__SHELL_INVOKE_KEY__\":" + quoted(key) + "}";
    };
    // Ids are set aside for three calls, two each. From a counter of 41 they are 41 and 42, 43 and
    // 44, 45 and 46, and the next call starts at 47.
    const unsigned wrong = next_callback_;
    const unsigned refused = wrong + 2;
    const unsigned allowed = wrong + 4;
    next_callback_ += 6;
    post_message(message("plugin:window|center", wrong, "0123456789abcdef", R"({"label":"main"})"));
    post_message(message("plugin:app|bundle_type", refused, key_, "{}"));
    // The allowed call goes last and is the one waited for, so the other two have already been
    // posted when its answer is seen.
    post_message(message("plugin:window|center", allowed, key_, R"({"label":"main"})"));
    wait_for(
        "the posted call's answer", [this, allowed] { return executed_callback(allowed); },
        [this, &log, wrong, refused, allowed, next](bool ok) {
          std::string script;
          executed_callback(allowed, &script);
          log.verdict("a posted call is answered in its document",
                      ok && script.find(document_id_) != std::string::npos, script.substr(0, 300));
          std::string refusal;
          // The refusal is looked for under the error id, one above the call's first id. If no
          // such script was executed, `refusal` stays empty and so does the detail in the log.
          const bool refused_ok =
              executed_callback(refused + 1, &refusal) &&
              refusal.find("Command plugin:app|bundle_type not allowed by ACL") !=
                  std::string::npos;
          log.verdict("a posted call the game page may not make is refused", refused_ok,
                      refusal.substr(0, 300));
          log.verdict("a posted call with a wrong key gets no answer",
                      !executed_callback(wrong) && !executed_callback(wrong + 1));
          next();
        });
  });

  all.push_back([&log, &engine](Next next) {
    log.line("step window.open");
    // Records what the launcher does with the request. The verdict reads these fields right after
    // raise, so the launcher must mark the request as handled before its handler returns.
    struct Args final : Com<StubICoreWebView2NewWindowRequestedEventArgs> {
      Args() : Com({&IID_ICoreWebView2NewWindowRequestedEventArgs}) {}
      HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        return copy_out(L"https://example.invalid/popup", uri);
      }
      HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
        new_window = true;
        return S_OK;
      }
      HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value;
        return S_OK;
      }
      HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
        *value = handled;
        return S_OK;
      }
      HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        *value = TRUE;
        return S_OK;
      }
      BOOL handled = FALSE;
      bool new_window = false;
    };
    auto args = make<Args>();
    engine.new_window.raise(engine.view,
                            static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args.get()));
    log.verdict("a new-window request is handled and opens nothing",
                args->handled && !args->new_window);
    next();
  });

  auto process_failure = [&engine] {
    engine.raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  };

  all.push_back([this, &log, process_failure](Next next) {
    log.line("step the page's process exits");
    // Read before the failure is raised, so the reload is counted however soon it comes.
    const size_t loads = loads_;
    process_failure();
    wait_for(
        "the page to load again", [this, loads] { return loads_ > loads; },
        [&log, next](bool ok) {
          log.verdict("the launcher loads the page again", ok);
          next();
        });
  });

  all.push_back([this, &log, &engine, process_failure](Next next) {
    log.line("step a navigation fails");
    const size_t from = engine.navigations.size();
    const size_t loads = loads_;
    // Must be set before the failure is raised, because the reload that follows is the navigation
    // meant to use it up.
    engine.fail_next_navigation = COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED;
    process_failure();  // its reload is the navigation that fails
    // The failed attempt never reaches navigated, so loads_ rises only when the page loads on the
    // later try.
    wait_for(
        "the launcher to try the page again", [this, loads] { return loads_ > loads; },
        [this, &log, &engine, from, next](bool ok) {
          std::string seen;
          for (size_t i = from; i < engine.navigations.size(); ++i) {
            seen += (seen.empty() ? "" : " ") + utf8(engine.navigations[i]);
          }
          const auto& n = engine.navigations;
          // If the list had 2 entries before, entry 2 must be the game page that fails, entry 3 a
          // different address, the error page, and the last one the game page again. That takes at
          // least three new entries, and the size test also protects the indexing.
          const bool error_page_between =
              n.size() >= from + 3 && n[from] == home_ && n[from + 1] != home_ && n.back() == home_;
          log.verdict("the failed page gives way to the error page, then is tried again",
                      ok && error_page_between, seen);
          std::string served;
          for (const auto& [uri, status] : engine.documents) {
            served += (served.empty() ? "" : " ") + utf8(uri) + " " + std::to_string(status);
          }
          const bool shown =
              n.size() >= from + 2 &&
              std::any_of(engine.documents.begin(), engine.documents.end(),
                          [&](const auto& d) { return d.first == n[from + 1] && d.second == 200; });
          log.verdict("the error page is a document the engine can load from the launcher", shown,
                      "error page address " + (n.size() >= from + 2 ? utf8(n[from + 1]) : "") +
                          "; served: " + served);
          next();
        },
        60000);
  });

  // Past the cap the error page stays until the player decides: its Retry button posts to the
  // page's own address, which the launcher takes only from that page while it is shown.
  all.push_back([this, &log, &engine, process_failure](Next next) {
    log.line("step the page's process keeps failing");
    const size_t loads = loads_;
    process_failure();  // the third reload within the period, the last one allowed
    wait_for(
        "the third reload", [this, loads] { return loads_ > loads; },
        [this, &log, &engine, process_failure, next](bool ok) {
          log.verdict("the launcher loads the page a third time", ok);
          // The index the next served document will have. Pages on the game's host are not added
          // to this list, so a new entry means a page that came from the launcher.
          const size_t served = engine.documents.size();
          process_failure();
          wait_for(
              "the error page", [&engine, served] { return engine.documents.size() > served; },
              [this, &log, &engine, served, next](bool shown) {
                // If the wait gave up there is no entry at this index, so the page stays empty.
                // The verdict below tests `shown` first for the same reason.
                const std::wstring page = shown ? engine.documents[served].first : L"";
                log.verdict(
                    "past the cap the error page shows",
                    shown && engine.source == page && engine.documents[served].second == 200,
                    utf8(page));
                auto retry = std::make_shared<Exchange>();
                retry->uri = page + L"retry";
                retry->headers = {{L"Origin", wide(origin_of(page))}};
                // Taken afresh after the third reload, so only a load caused by Retry satisfies
                // the wait.
                const size_t loads = loads_;
                send(retry, [this, retry, &log, loads, next] {
                  // 204 means the request was accepted and has no body. The reload is checked
                  // separately, since the answer alone does not show that the launcher navigated.
                  log.verdict("the error page's Retry is taken", retry->status == 204,
                              describe(*retry));
                  wait_for(
                      "the game page after Retry", [this, loads] { return loads_ > loads; },
                      [&log, next](bool ok) {
                        log.verdict("Retry loads the game page again", ok);
                        next();
                      });
                });
              });
        });
  });

  all.push_back([this, &log, &engine](Next next) {
    log.line("step window.close()");
    // The handle is saved so the wait can ask Windows whether that window still exists. Both
    // conditions are needed: the controller's Close marks the engine closed but does not destroy
    // the window.
    HWND child = engine.parent;
    engine.close_requested.raise(engine.view, static_cast<IUnknown*>(nullptr));
    HWND window = root();
    // The queue still runs after the engine is closed, because the steps themselves hold the
    // engine. That lets this check and the closing step finish.
    wait_for(
        "the web view to go", [&engine, child] { return engine.closed && !IsWindow(child); },
        [&log, window, next](bool ok) {
          log.verdict("only the web view and its child window go",
                      ok && IsWindow(window) && IsWindowVisible(window));
          next();
        });
  });

  all.push_back(closing_step());
  return all;
}

}  // namespace standin
