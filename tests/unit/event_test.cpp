// Events on the in-memory platform: the event group's commands, the records the core keeps, which
// listeners each delivery reaches, the built-in window events and the close request.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "bridge/event_scripts.h"
#include "bridge/page_delivery.h"
#include "commands/dispatch.h"
#include "operations/event.h"
#include "operations/window.h"
#include "platform/sim/sim_platform.h"
#include "worker_answer.h"

namespace quillmar {
namespace {

using nlohmann::json;
using platform::DragPhase;
using platform::DragSource;
using platform::sim::SimWindow;

// The fixture opens its windows on this address. TheCloseOperationAsksAsTheUserDoes also sends it
// as the request's url, and that call gets past the access check, while the one from the game page
// is refused.
constexpr std::string_view kLocalPage = "shell://localhost/";

// Filled in by a responder's callback. The count exists because outcome alone could not tell a
// call answered twice from one answered once.
struct Answer {
  int count = 0;
  CallOutcome outcome;
  bool failed() const { return outcome.kind == CallOutcome::Kind::Failure; }
  // A failure carries its message as a JSON string, so it is parsed to drop the quotes and
  // escapes. A success is returned as raw JSON, which is why tests compare with "null" and
  // listen() parses the id itself.
  std::string text() const {
    if (!failed()) return outcome.json;
    return json::parse(outcome.json).get<std::string>();
  }
};

// One delivery script, read back.
struct Delivery {
  std::string event;
  json payload;
  // May be empty: the script then ran in the page but reached none of its listeners.
  std::vector<uint32_t> ids;
};

// Matches the whole script, so anything else the core runs in a page, such as a listen script,
// gives nullopt. The payload group is greedy and backs off until the rest fits the closing id
// list, so braces and brackets inside the payload do no harm.
std::optional<Delivery> parse_delivery(const std::string& script) {
  static const std::regex form(
      R"(^\(function \(\) \{ const fn = window\['__internal_unstable_listeners_function_id__'\]; )"
      R"(fn && fn\(\{event: '([^']*)', payload: (.*)\}, (\[[0-9,]*\])\) \}\)\(\)$)");
  std::smatch m;
  if (!std::regex_match(script, m, form)) return std::nullopt;
  // A script of the right form whose payload is not JSON throws here, so it fails the test instead
  // of passing for a page that received nothing.
  return Delivery{m[1], json::parse(m[2].str()),
                  json::parse(m[3].str()).get<std::vector<uint32_t>>()};
}

// Builds a target as a page would send it. Without a label the key is left out altogether, not set
// to null, which the "missing field `label`" case depends on. The kind is not checked, so refused
// kinds can be built too.
json scope(std::string_view kind, std::optional<std::string_view> label = std::nullopt) {
  json s = {{"kind", kind}};
  if (label) s["label"] = *label;
  return s;
}

// Each test gets a fresh platform and application with two open windows, "main" and "second".
// Commands enter through call(), and their effects are read back either from the scripts a
// simulated page was given or from the records in app_.events().
class EventTest : public ::testing::Test {
 protected:
  EventTest() : app_(sim_, context(), Builder{}) {}

  static ApplicationContext context() {
    ApplicationContext context;
    auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    // An ASSERT would need a function that returns void. A failed build is therefore recorded here
    // and the context goes back without an authority.
    EXPECT_TRUE(authority.ok());
    if (authority) context.authority = *authority;
    return context;
  }

  void SetUp() override {
    // Earlier tests in the same process may have raised this count, so TearDown compares with the
    // value taken here, not with zero.
    dropped_before_ = Responder::dropped_count();
    sim_.data_dir.clear();
    // The group works on the application's own records, so what listen and unlisten change can be
    // read directly through app_.events().
    ASSERT_TRUE(app_.register_group(make_event_group(app_.events())).ok());
    ASSERT_TRUE(app_.register_group(make_window_group()).ok());
    open("main");
    open("second");
    // Opening windows may leave work in the loop. It is drained before the scripts are cleared, or
    // late ones would be counted among the test's own.
    run();
    for (auto* w : {window("main"), window("second")}) w->clear_scripts();
  }

  void TearDown() override {
    // The quit has to be asked for before run() is entered, because run() holds this thread and
    // nothing after it could end the loop.
    sim_.loop().quit(0);
    sim_.loop().run();
    // Joined before the count is read, so that a responder dropped on a worker thread is already
    // included.
    app_.workers().join();
    EXPECT_EQ(Responder::dropped_count(), dropped_before_) << "a call was never answered";
  }

  // Does not turn the loop; callers do that when they need to. A failed ASSERT returns from this
  // helper, not from the test that called it. A label can be opened again once its former window
  // is destroyed, which the loops over "page" rely on.
  void open(const std::string& label) {
    WindowConfig config;
    config.label = label;
    config.title = "Quillmar";
    config.width = 800;
    config.height = 600;
    config.url = std::string(kLocalPage);
    ASSERT_TRUE(app_.create_window(config).ok());
  }

  // Null once the window is gone, so look it up again after anything that may close it.
  // deliveries() and reached() dereference the result and need an open window.
  SimWindow* window(std::string_view label) { return sim_.window(label); }
  // Runs what is already pending on the calling thread. It is no way to wait for a worker thread;
  // the close operation's test uses run_until for that.
  void run() { sim_.sim_loop().run_pending(); }

  // A call of the event group from the page in window `label`, handed to the group as dispatch
  // would after the access check; the main loop then runs until it is quiet.
  Answer call(std::string_view command, json body, std::string_view label = "main",
              std::string_view document = {}) {
    // Shared with the responder's callback, so an answer that came after call() had returned would
    // still write to live memory.
    auto answer = std::make_shared<Answer>();
    Invocation call;
    // With no document the header is left out, and the page's scripts then come in the bare form
    // that parse_delivery reads. With one, they come wrapped by for_document.
    if (!document.empty()) call.headers.add("Shell-Document", std::string(document));
    call.host = &app_;
    call.window = app_.window(label);
    call.window_label = std::string(label);
    call.webview_label = std::string(label);
    call.command = std::string(command);
    call.body = std::move(body);
    call.responder = Responder([answer](CallOutcome outcome) {
      ++answer->count;
      answer->outcome = std::move(outcome);
    });
    // Handled means that the group took the command, not that it succeeded: refused arguments also
    // end here, and their error arrives through the responder.
    EXPECT_EQ(app_.deliver_group_command("event", call), Application::Delivery::Handled);
    run();
    EXPECT_EQ(answer->count, 1) << command;
    return *answer;
  }

  // Listens and answers the new id.
  uint32_t listen(std::string_view event, json target, std::string_view label = "main",
                  uint32_t handler = 7) {
    auto answer =
        call("listen", {{"event", event}, {"target", target}, {"handler", handler}}, label);
    EXPECT_FALSE(answer.failed()) << answer.text();
    // Ids count up from zero, so the largest value stands for no record these tests could make.
    // The test can go on after the failure without parsing an error text as a number.
    return answer.failed() ? UINT32_MAX : json::parse(answer.text()).get<uint32_t>();
  }

  // The deliveries the page in `label` received since the last look.
  std::vector<Delivery> deliveries(std::string_view label = "main") {
    // Events may still be queued for the page, so the loop is drained before the scripts are read.
    run();
    std::vector<Delivery> out;
    for (const auto& script : window(label)->scripts()) {
      if (auto d = parse_delivery(script)) out.push_back(*d);
    }
    // Scripts that are not deliveries are thrown away as well. A second look finds nothing unless
    // something new has happened.
    window(label)->clear_scripts();
    return out;
  }

  // The ids one event reached in `label`, or nullopt when no script ran there.
  std::optional<std::vector<uint32_t>> reached(std::string_view event,
                                               std::string_view label = "main") {
    std::optional<std::vector<uint32_t>> ids;
    for (const auto& d : deliveries(label)) {
      // The last delivery of the name wins, and deliveries of other names are lost, since
      // deliveries() has emptied the page's list. An empty vector means a script ran and reached
      // nobody, which differs from nullopt.
      if (d.event == event) ids = d.ids;
    }
    return ids;
  }

  // Must stay declared before app_: members are built in this order and destroyed in reverse, and
  // app_ is constructed on sim_.
  platform::sim::SimPlatform sim_;
  Application app_;
  uint64_t dropped_before_ = 0;
};

// ---- binding ----

TEST_F(EventTest, NamesScopesAndIdsAreCheckedWhenBound) {
  const std::string name_error =
      "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  struct Case {
    const char* name;
    json event;
    json target;
    json handler;
    std::string key;  // empty: accepted
    std::string error;
  };
  const json any = scope("Any");
  // Each refused row has a single bad argument, so the key in the error can have only one cause. A
  // quote is refused in names because the delivery script puts the name between single quotes,
  // where a'b would end the text early. 4294967296 is 2^32, one more than a u32 holds, and -1 is
  // one below its range.
  const Case cases[] = {
      {"punctuation allowed", "game:ready/1_a-b", any, 3, "", ""},
      {"empty name", "", any, 3, "", ""},
      {"letters and digits of any script", "Straße-東京-٣", any, 3, "", ""},
      {"space", "game ready", any, 3, "event", name_error},
      {"full stop", "game.ready", any, 3, "event", name_error},
      {"quote", "a'b", any, 3, "event", name_error},
      {"backslash", "a\\b", any, 3, "event", name_error},
      {"name not a text", 5, any, 3, "event",
       "invalid type: integer `5`, expected a borrowed string"},
      {"scope not an object", "e", "main", 3, "target",
       "invalid type: string \"main\", expected an event scope object"},
      {"unknown kind", "e", scope("Everywhere"), 3, "target",
       "unknown variant `Everywhere`, expected one of `Any`, `AnyLabel`, `App`, `Window`, "
       "`Webview`, `WebviewWindow`"},
      {"no kind", "e", {{"label", "main"}}, 3, "target", "missing field `kind`"},
      {"label missing", "e", scope("Window"), 3, "target", "missing field `label`"},
      {"label not a text",
       "e",
       {{"kind", "AnyLabel"}, {"label", 1}},
       3,
       "target",
       "invalid type: integer `1`, expected a string"},
      {"handler negative", "e", any, -1, "handler", "invalid value: integer `-1`, expected u32"},
      {"handler too large", "e", any, 4294967296, "handler",
       "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) {
    auto answer =
        call("listen", {{"event", c.event}, {"target", c.target}, {"handler", c.handler}});
    if (c.key.empty()) {
      EXPECT_FALSE(answer.failed()) << c.name << ": " << answer.text();
    } else {
      EXPECT_EQ(answer.text(), "invalid args `" + c.key + "` for command `listen`: " + c.error)
          << c.name;
    }
  }
  // A key that is absent altogether gets an error of its own, different from that of a present but
  // wrong value.
  EXPECT_EQ(call("listen", {{"target", any}, {"handler", 3}}).text(),
            "invalid args `event` for command `listen`: command listen missing required key event");
  // The three rows with an empty key: the punctuated name, the empty name and the one in several
  // scripts.
  EXPECT_EQ(app_.events().size(), 3u) << "only the accepted listens are recorded";
}

TEST_F(EventTest, EveryCommandTakesTheNameRule) {
  const json bad = "no spaces";
  // Apart from the name these bodies are well formed, so the error must come from the name check.
  // No record is needed for eventId 0, since the name is refused first.
  const std::pair<const char*, json> calls[] = {
      {"unlisten", {{"event", bad}, {"eventId", 0}}},
      {"emit", {{"event", bad}}},
      {"emit_to", {{"target", scope("Any")}, {"event", bad}}},
  };
  for (const auto& [command, body] : calls) {
    EXPECT_EQ(
        call(command, body).text(),
        std::string("invalid args `event` for command `") + command +
            "`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  EXPECT_TRUE(deliveries().empty());
}

// ---- listen and unlisten ----

TEST_F(EventTest, IdsCountFromZeroAcrossPagesAndSkipRefusedCalls) {
  // One counter serves all pages. "main" gets 0 and 1, with the refused name between them using up
  // no number, "second" gets 2, and after id 1 is removed the next listen still gets 3.
  EXPECT_EQ(listen("a", scope("Any")), 0u);
  call("listen", {{"event", "bad name"}, {"target", scope("Any")}, {"handler", 1}});
  EXPECT_EQ(listen("a", scope("Any")), 1u);
  EXPECT_EQ(listen("b", scope("Any"), "second"), 2u);
  call("unlisten", {{"event", "a"}, {"eventId", 1}});
  EXPECT_EQ(listen("a", scope("Any")), 3u) << "ids are never reused";
}

TEST_F(EventTest, ListenRunsTheListenScriptBeforeItAnswers) {
  window("main")->clear_scripts();
  const uint32_t id = listen("game:ready", scope("Window", "main"), "main", 41);
  const auto& scripts = window("main")->scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], listen_script("game:ready", id,
                                      EventScope::labelled(EventScope::Kind::Window, "main"), 41));
  // Comparing with listen_script alone would also pass if that function encoded its arguments
  // wrongly, so the encoded name and scope are spelled out here: JSON text inside a single-quoted
  // JSON.parse argument.
  EXPECT_NE(scripts[0].find("JSON.parse('\"game:ready\"')"), std::string::npos);
  EXPECT_NE(scripts[0].find("JSON.parse('{\"kind\":\"Window\",\"label\":\"main\"}')"),
            std::string::npos);
  EXPECT_EQ(app_.events().ids("main", "game:ready"), std::vector<uint32_t>{id});
}

// A listener belongs to the document that listened: its listen script and the events for it run
// only there, so a document that replaced it after a reload gets none of them.
TEST_F(EventTest, EventsGoOnlyToTheDocumentThatListened) {
  window("main")->clear_scripts();
  // A default EventScope equals the scope a page names with the kind `Any`.
  const auto any = EventScope{};
  auto answer =
      call("listen", {{"event", "e"}, {"target", scope("Any")}, {"handler", 5}}, "main", "d0c");
  ASSERT_FALSE(answer.failed()) << answer.text();
  const uint32_t id = json::parse(answer.text()).get<uint32_t>();
  ASSERT_EQ(window("main")->scripts().size(), 1u);
  EXPECT_EQ(window("main")->scripts()[0], for_document("d0c", listen_script("e", id, any, 5)));
  window("main")->clear_scripts();

  // The emitting page is another one and sends no document, so the "d0c" around the delivery can
  // only come from the listener's record.
  call("emit", {{"event", "e"}, {"payload", 1}}, "second");
  run();
  ASSERT_EQ(window("main")->scripts().size(), 1u);
  EXPECT_EQ(window("main")->scripts()[0],
            for_document("d0c", delivery_script("e", "1", std::vector<uint32_t>{id})));
}

TEST_F(EventTest, AListenThatThePageCannotRunAddsNoRecord) {
  // The simulated page fails scripts with this text, which listen passes on unchanged as its own
  // failure. A record kept in spite of it would send later events to a handler the page had not
  // stored.
  window("main")->script_failure = "the page refused it";
  auto answer = call("listen", {{"event", "e"}, {"target", scope("Any")}, {"handler", 1}});
  EXPECT_EQ(answer.text(), "the page refused it");
  EXPECT_EQ(app_.events().size(), 0u);
}

TEST_F(EventTest, UnlistenRemovesTheRecordEverywhere) {
  const uint32_t kept = listen("tick", scope("Any"));
  const uint32_t gone = listen("tick", scope("Any"));
  const uint32_t other = listen("tock", scope("Any"), "second");
  EXPECT_EQ(call("unlisten", {{"event", "tick"}, {"eventId", gone}}).text(), "null");
  EXPECT_EQ(app_.events().ids("main", "tick"), std::vector<uint32_t>{kept});
  // A name that does not match leaves the record alone; an unknown id is no error.
  EXPECT_EQ(call("unlisten", {{"event", "tick"}, {"eventId", other}}).text(), "null");
  EXPECT_EQ(app_.events().ids("second", "tock"), std::vector<uint32_t>{other});

  call("emit", {{"event", "tick"}});
  // Checks the removal from the page's side as well: the delivery's id list must hold the
  // remaining id alone. A page that got no script would give nullopt and fail the comparison.
  EXPECT_EQ(reached("tick"), std::vector<uint32_t>{kept});
}

// ---- matching ----

TEST_F(EventTest, EmitAndEmitToReachTheListenersTheirScopeNames) {
  struct Listener {
    const char* name;
    json scope;
  };
  // All seven listen from the page in "main", even the one whose scope names "other", so
  // differences in what is reached come from the scope and not from where the listener lives.
  const Listener listeners[] = {
      {"any", scope("Any")},
      {"window main", scope("Window", "main")},
      {"webview main", scope("Webview", "main")},
      {"webview window main", scope("WebviewWindow", "main")},
      {"window other", scope("Window", "other")},
      {"any label main", scope("AnyLabel", "main")},
      {"app", scope("App")},
  };
  std::map<std::string, uint32_t> id;
  for (const auto& l : listeners) id[l.name] = listen("ping", l.scope);

  struct Case {
    const char* name;
    std::string command;
    std::optional<json> target;
    std::vector<std::string> reached;
  };
  // A plain emit and a target of Any reach everyone. Other targets reach the Any listeners plus
  // those with the same kind and label: Window main gives ids 0 and 1. A target of AnyLabel is
  // wider, taking Window, Webview and WebviewWindow listeners of its label, yet it passes over the
  // listener whose own scope is AnyLabel.
  const Case cases[] = {
      {"emit",
       "emit",
       std::nullopt,
       {"any", "window main", "webview main", "webview window main", "window other",
        "any label main", "app"}},
      {"to Any",
       "emit_to",
       scope("Any"),
       {"any", "window main", "webview main", "webview window main", "window other",
        "any label main", "app"}},
      {"to AnyLabel main",
       "emit_to",
       scope("AnyLabel", "main"),
       {"any", "window main", "webview main", "webview window main"}},
      {"to Window main", "emit_to", scope("Window", "main"), {"any", "window main"}},
      {"to Webview main", "emit_to", scope("Webview", "main"), {"any", "webview main"}},
      {"to WebviewWindow main",
       "emit_to",
       scope("WebviewWindow", "main"),
       {"any", "webview window main"}},
      {"to Window other", "emit_to", scope("Window", "other"), {"any", "window other"}},
      {"to App", "emit_to", scope("App"), {"any", "app"}},
      {"to AnyLabel elsewhere", "emit_to", scope("AnyLabel", "elsewhere"), {"any"}},
  };
  for (const auto& c : cases) {
    json body = {{"event", "ping"}, {"payload", c.name}};
    if (c.target) body["target"] = *c.target;
    EXPECT_EQ(call(c.command, body).text(), "null") << c.name;
    std::vector<uint32_t> expected;
    for (const auto& name : c.reached) expected.push_back(id[name]);
    // Both lists are sorted because this test is about who is reached, not in which order. The
    // thousand-listener test compares the order as well.
    std::sort(expected.begin(), expected.end());
    auto ids = reached("ping");
    ASSERT_TRUE(ids) << c.name;
    std::sort(ids->begin(), ids->end());
    EXPECT_EQ(*ids, expected) << c.name;
  }
}

TEST_F(EventTest, OneEventIsOneScriptPerWebViewThatListensForIt) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(listen("flood", scope("Any")));
  // Gives "second" a record of the name that the target below does not reach. The Any record after
  // it belongs to another name and would turn up in the id list if names were not compared.
  listen("flood", scope("Window", "somewhere"), "second");
  listen("unrelated", scope("Any"), "second");
  deliveries("main");
  deliveries("second");

  call("emit_to", {{"target", scope("Window", "main")}, {"event", "flood"}, {"payload", {1, 2}}},
       "second");
  const auto main = deliveries("main");
  ASSERT_EQ(main.size(), 1u);
  // Compared without sorting: the ids stand in the order in which the page listened.
  EXPECT_EQ(main[0].ids, ids);
  EXPECT_EQ(main[0].payload, json({1, 2}));
  // A web view with records of the name gets the script even when none of them is reached.
  const auto second = deliveries("second");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].ids.empty());

  // A name nobody listens for runs nothing anywhere.
  call("emit", {{"event", "silence"}});
  EXPECT_TRUE(deliveries("main").empty());
  EXPECT_TRUE(deliveries("second").empty());
}

TEST_F(EventTest, TheDeliveryScriptCarriesThePayloadAsSent) {
  const uint32_t id = listen("data", scope("Any"));
  struct Case {
    const char* name;
    json body;
    std::string payload;
  };
  // An absent payload is sent as null, just like an explicit one. Object keys come out sorted
  // because nlohmann::json stores them so, which puts "a" before "b". The backslash is escaped as
  // JSON requires, while the single quote and U+2028 stay as they are, since the payload is not
  // placed inside a quoted text.
  const Case cases[] = {
      {"absent", {{"event", "data"}}, "null"},
      {"null", {{"event", "data"}, {"payload", nullptr}}, "null"},
      {"object",
       {{"event", "data"}, {"payload", {{"b", 1}, {"a", "x'y\\z"}}}},
       R"({"a":"x'y\\z","b":1})"},
      {"text with a line separator", {{"event", "data"}, {"payload", "a\u2028b"}}, "\"a\u2028b\""},
  };
  for (const auto& c : cases) {
    call("emit", c.body);
    run();
    const auto& scripts = window("main")->scripts();
    ASSERT_FALSE(scripts.empty()) << c.name;
    // The full text is compared, as reading it back with parse_delivery would hide a difference in
    // escaping or key order. In the first round the listen script is still in the list, hence
    // back().
    EXPECT_EQ(scripts.back(),
              "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn "
              "&& fn({event: 'data', payload: " +
                  c.payload + "}, [" + std::to_string(id) + "]) })()")
        << c.name;
    window("main")->clear_scripts();
  }
}

// The page sees its scripts in the order the core made them, whether an event is handed over at
// once (made on the main thread with nothing queued) or through the loop (made on another
// thread, or behind a script already queued for the page).
TEST_F(EventTest, AnEventKeepsItsPlaceAmongThePagesScripts) {
  listen("tick", scope("Any"));
  window("main")->clear_scripts();
  // Unlike deliveries(), this does not turn the loop, so it shows what the page has at this very
  // moment. Scripts that are not deliveries are kept as they stand, to show their place in the
  // order.
  const auto ticks = [&] {
    std::vector<std::string> seen;
    for (const auto& script : window("main")->scripts()) {
      const auto d = parse_delivery(script);
      seen.push_back(d ? "tick " + d->payload.dump() : script);
    }
    window("main")->clear_scripts();
    return seen;
  };
  using Seen = std::vector<std::string>;

  app_.events().emit("tick", 1, EventDelivery::everyone());
  EXPECT_EQ(ticks(), Seen{"tick 1"}) << "nothing queued: the page has it before the loop turns";

  run_in_page(sim_.loop(), app_.window("main"), {}, "queued()");
  app_.events().emit("tick", 2, EventDelivery::everyone());
  EXPECT_EQ(ticks(), Seen{}) << "behind a queued script it waits its turn";
  run();
  EXPECT_EQ(ticks(), (Seen{"queued()", "tick 2"}));

  // The join makes sure tick 3 is queued before tick 4 is made. Tick 4 comes from the main thread
  // and would go at once with an empty queue, but handing it over now would put it ahead of tick
  // 3.
  std::thread([&] { app_.events().emit("tick", 3, EventDelivery::everyone()); }).join();
  app_.events().emit("tick", 4, EventDelivery::everyone());
  EXPECT_EQ(ticks(), Seen{}) << "made on another thread, it goes through the loop";
  run();
  EXPECT_EQ(ticks(), (Seen{"tick 3", "tick 4"}));
}

// ---- built-in events ----

TEST_F(EventTest, WindowEventsReachWindowListenersOfThatWindow) {
  std::map<std::string, uint32_t> id;
  id["any"] = listen("shell://resize", scope("Any"));
  id["window"] = listen("shell://resize", scope("Window", "main"));
  id["webview window"] = listen("shell://resize", scope("WebviewWindow", "main"));
  // These three must stay out: a resize belongs to the window, so neither the Webview nor the
  // AnyLabel scope hears it even with the right label, and "second" is another window. With ids
  // counted from 0, main's page is reached with 0, 1 and 2, and the listener in the other page has
  // id 6.
  listen("shell://resize", scope("Webview", "main"));
  listen("shell://resize", scope("Window", "second"));
  listen("shell://resize", scope("AnyLabel", "main"));
  const uint32_t elsewhere = listen("shell://resize", scope("Window", "main"), "second");

  window("main")->set_inner_size({1024, 768});
  auto ids = reached("shell://resize");
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<uint32_t>{id["any"], id["window"], id["webview window"]}));
  EXPECT_EQ(reached("shell://resize", "second"), std::vector<uint32_t>{elsewhere});
}

TEST_F(EventTest, BuiltInEventsCarryTheirPayloads) {
  for (const char* event : {"shell://resize", "shell://move", "shell://focus", "shell://blur",
                            "shell://scale-change", "shell://theme-changed", "shell://drag-enter",
                            "shell://drag-over", "shell://drag-drop", "shell://drag-leave"}) {
    listen(event, scope("Any"));
  }
  deliveries();
  SimWindow& w = *window("main");
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string event;
    json payload;
  };
  // The rows run in this order on one window and build on each other: the scale row expects the
  // 1280 by 720 that the resize row left behind.
  const Case cases[] = {
      {"resize",
       [&] {
         w.set_inner_size({1280, 720});
       },
       "shell://resize",
       {{"width", 1280}, {"height", 720}}},
      {"move",
       [&] {
         w.set_outer_position({-40, 25});
       },
       "shell://move",
       {{"x", -40}, {"y", 25}}},
      {"blur", [&] { w.change_focus(false); }, "shell://blur", nullptr},
      {"focus", [&] { w.change_focus(true); }, "shell://focus", nullptr},
      {"scale",
       [&] {
         // Set before the change is reported, so that the event carries 1.5.
         sim_.monitor_list[0].scale_factor = 1.5;
         w.report_scale_change();
       },
       "shell://scale-change",
       {{"scaleFactor", 1.5}, {"size", {{"width", 1280}, {"height", 720}}}}},
      {"dark", [&] { w.change_theme(platform::Theme::Dark); }, "shell://theme-changed", "dark"},
      {"light", [&] { w.change_theme(platform::Theme::Light); }, "shell://theme-changed", "light"},
      {"drag enter",
       [&] {
         w.drag(DragPhase::Enter, {"/home/p/save.dat", "/tmp/a b.png"}, {12, 34});
       },
       "shell://drag-enter",
       {{"paths", {"/home/p/save.dat", "/tmp/a b.png"}}, {"position", {{"x", 12}, {"y", 34}}}}},
      {"drag over",
       [&] {
         w.drag(DragPhase::Over, {}, {13, 35});
       },
       "shell://drag-over",
       {{"position", {{"x", 13}, {"y", 35}}}}},
      {"drag drop",
       [&] {
         w.drag(DragPhase::Drop, {"/home/p/save.dat"}, {14, 36});
       },
       "shell://drag-drop",
       {{"paths", {"/home/p/save.dat"}}, {"position", {{"x", 14}, {"y", 36}}}}},
      {"drag leave", [&] { w.drag(DragPhase::Leave); }, "shell://drag-leave", nullptr},
  };
  for (const auto& c : cases) {
    c.act();
    const auto got = deliveries();
    // The page listens for all ten names with the Any scope, so an action that also set off a
    // second built-in event would show up here as an extra delivery.
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].event, c.event) << c.name;
    EXPECT_EQ(got[0].payload, c.payload) << c.name;
  }
}

TEST_F(EventTest, DragsReachListenersByWhoReportedThem) {
  // The listeners sit in the other page, so that they hear of main's drags whatever becomes of
  // main's own web view.
  std::map<std::string, uint32_t> id;
  for (const auto& [name, s] : std::initializer_list<std::pair<const char*, json>>{
           {"any", scope("Any")},
           {"window", scope("Window", "main")},
           {"webview", scope("Webview", "main")},
           {"webview window", scope("WebviewWindow", "main")},
           {"any label", scope("AnyLabel", "main")},
       }) {
    id[name] = listen("shell://drag-leave", s, "second");
  }
  // Gives the ids in ascending order, the order reached() returns them in here. The listeners get
  // ids 0 to 4, so the first row expects 0, 2 and 3.
  auto ids_of = [&](std::vector<std::string> names) {
    std::vector<uint32_t> ids;
    for (const auto& n : names) ids.push_back(id[n]);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  struct Case {
    const char* name;
    DragSource source;
    bool webview_open;
    std::vector<std::string> reached;
  };
  // A web view's drag is not heard by the Window scope. A window's drag is, and it also goes to
  // the Webview scope while a web view of that label exists. The row without a web view must stay
  // last, because closing it is not undone for the rows after it.
  const Case cases[] = {
      {"from the web view", DragSource::Webview, true, {"any", "webview", "webview window"}},
      {"from a window holding a web view of its label",
       DragSource::Window,
       true,
       {"any", "window", "webview", "webview window"}},
      {"from a window without its web view",
       DragSource::Window,
       false,
       {"any", "window", "webview window"}},
  };
  for (const auto& c : cases) {
    if (!c.webview_open) window("main")->page_closes_webview();
    window("main")->drag(DragPhase::Leave, {}, {}, c.source);
    EXPECT_EQ(reached("shell://drag-leave", "second"), ids_of(c.reached)) << c.name;
  }
}

TEST_F(EventTest, CreatedWindowsAreAnnouncedToEveryone) {
  // No window has this label. The listener is reached all the same, because announcements of new
  // windows go to everyone and do not look at scopes.
  const uint32_t window_id = listen("shell://window-created", scope("Window", "nobody"));
  const uint32_t webview_id = listen("shell://webview-created", scope("Any"), "second");
  open("third");
  const auto main = deliveries("main");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].payload, json({{"label", "third"}}));
  EXPECT_EQ(main[0].ids, std::vector<uint32_t>{window_id});
  const auto second = deliveries("second");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].event, "shell://webview-created");
  EXPECT_EQ(second[0].ids, std::vector<uint32_t>{webview_id});
}

TEST_F(EventTest, ADestroyedWindowIsAnnouncedToTheOtherPages) {
  const uint32_t id = listen("shell://destroyed", scope("Window", "main"), "second");
  // This record lives in the page that is about to go, so it must have disappeared with the window
  // by the time the records are read.
  listen("shell://destroyed", scope("Any"), "main");
  window("main")->destroy();
  EXPECT_EQ(reached("shell://destroyed", "second"), std::vector<uint32_t>{id});
  EXPECT_EQ(app_.events().ids("main", "shell://destroyed").size(), 0u);
}

// ---- records go with their document ----

TEST_F(EventTest, RecordsGoWithTheDocumentThatMadeThem) {
  struct Case {
    const char* name;
    std::function<void(SimWindow&)> end;
  };
  const Case cases[] = {
      {"new document", [](SimWindow& w) { w.navigate("shell://localhost/other.html"); }},
      {"content process ended", [](SimWindow& w) { w.crash_content_process(); }},
      {"window destroyed", [](SimWindow& w) { w.destroy(); }},
  };
  for (const auto& c : cases) {
    open("page");
    listen("shell://close-requested", scope("Window", "page"), "page");
    listen("tick", scope("Any"), "page");
    const uint32_t kept = listen("tick", scope("Any"), "second");
    c.end(*window("page"));
    run();
    EXPECT_TRUE(app_.events().ids("page", "tick").empty()) << c.name;
    EXPECT_TRUE(app_.events().ids("page", "shell://close-requested").empty()) << c.name;
    EXPECT_EQ(app_.events().ids("second", "tick"), std::vector<uint32_t>{kept}) << c.name;
    // The first two endings leave the window open and the third does not, hence the check. The
    // label has to be free before the next round opens "page" again.
    if (window("page")) window("page")->destroy();
    run();
    // The listener in "second" outlives the round. Left in place, it would add a further id to the
    // list the next round compares with a single one.
    call("unlisten", {{"event", "tick"}, {"eventId", kept}}, "second");
  }
}

// ---- close requests ----

TEST_F(EventTest, OnlyAListenerOfThatWindowsCloseHoldsItOff) {
  struct Case {
    const char* name;
    std::optional<json> listener;
    std::string listening_page;
    bool held;
  };
  // The close is held off by a listener whose scope is Window or WebviewWindow with the closing
  // window's label, whichever page it sits in. The other scopes do not hold it, though an Any
  // listener still hears of it.
  const Case cases[] = {
      {"nobody listens", std::nullopt, "page", false},
      {"window scope", scope("Window", "page"), "page", true},
      {"window and web view scope", scope("WebviewWindow", "page"), "page", true},
      {"another page listens for this window", scope("Window", "page"), "second", true},
      {"default scope", scope("Any"), "page", false},
      {"web view scope", scope("Webview", "page"), "page", false},
      {"any label", scope("AnyLabel", "page"), "page", false},
      {"another window's close", scope("Window", "second"), "page", false},
  };
  for (const auto& c : cases) {
    open("page");
    std::optional<uint32_t> id;
    if (c.listener) id = listen("shell://close-requested", *c.listener, c.listening_page);
    deliveries("second");

    window("page")->user_clicks_close();
    run();
    EXPECT_EQ(app_.window("page") != nullptr, c.held) << c.name;
    if (c.listening_page == "second") {
      EXPECT_EQ(reached("shell://close-requested", "second"), std::vector<uint32_t>{*id}) << c.name;
      // This record does not go with "page". If it stayed, it would hold off the close in the rows
      // after it, which expect the window to go.
      call("unlisten", {{"event", "shell://close-requested"}, {"eventId", *id}}, "second");
    }
    if (app_.window("page")) window("page")->destroy();
    run();
  }
}

TEST_F(EventTest, ADefaultScopeListenerHearsTheCloseBeforeTheWindowGoes) {
  const uint32_t id = listen("shell://close-requested", scope("Any"));
  window("main")->user_clicks_close();
  run();
  EXPECT_EQ(app_.window("main"), nullptr);
  // The window no longer exists, so its scripts are read from the list the simulated platform
  // keeps by label. The event being the last entry shows that it was handed over before the window
  // was destroyed.
  const auto& ran = sim_.scripts_of_destroyed.at("main");
  ASSERT_FALSE(ran.empty());
  const auto delivered = parse_delivery(ran.back());
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->event, "shell://close-requested");
  EXPECT_EQ(delivered->ids, std::vector<uint32_t>{id});
}

TEST_F(EventTest, APageThatCannotRunScriptsCannotHoldTheCloseOff) {
  struct Case {
    const char* name;
    std::function<void(SimWindow&)> break_page;
  };
  const Case cases[] = {
      {"not answering", [](SimWindow& w) { w.page_answers = false; }},
      {"web view gone", [](SimWindow& w) { w.page_closes_webview(); }},
  };
  for (const auto& c : cases) {
    open("page");
    // With a working page this same scope holds the close off, as the "window scope" row of
    // OnlyAListenerOfThatWindowsCloseHoldsItOff shows, so the broken page is what lets the window
    // go.
    listen("shell://close-requested", scope("Window", "page"), "page");
    c.break_page(*window("page"));
    window("page")->user_clicks_close();
    run();
    EXPECT_EQ(app_.window("page"), nullptr) << c.name;
  }
}

// A listen still on its way while the page commits a new document leaves a record that no
// document acts on: it must not keep the window open. The page is asked whether it still shows
// the document that listened.
TEST_F(EventTest, OnlyTheDocumentThatListenedHoldsTheCloseOff) {
  struct Case {
    const char* name;
    std::string shown;
    bool held;
  };
  const Case cases[] = {
      {"the listening document is shown", "d0c", true},
      {"a newer document is shown", "n3w", false},
  };
  for (const auto& c : cases) {
    open("page");
    // The new document clears the records made before it, so the one the late listen adds is the
    // only close listener this page has.
    window("page")->navigate("shell://localhost/other.html");
    run();
    // Arrives after the commit, from the document that was navigated away.
    call(
        "listen",
        {{"event", "shell://close-requested"}, {"target", scope("Window", "page")}, {"handler", 7}},
        "page", "d0c");
    std::vector<std::string> asked;
    window("page")->page_evaluates = [&](const std::string& expression) {
      asked.push_back(expression);
      // Plays the page's answer: true if the question names the document now shown. The core asks
      // about 'd0c', so with "n3w" shown the text is not found, the answer is false and the window
      // closes.
      return expression.find("'" + c.shown + "'") != std::string::npos;
    };
    window("page")->user_clicks_close();
    run();
    EXPECT_EQ(app_.window("page") != nullptr, c.held) << c.name;
    // One question about the listening document is enough; a second one would make this list
    // longer.
    EXPECT_EQ(asked, std::vector<std::string>{shows_document({"d0c"})}) << c.name;
    if (app_.window("page")) {
      // The callback refers to `asked` and `c`, which end with this round, so it is taken off
      // before the window is used again.
      window("page")->page_evaluates = nullptr;
      window("page")->destroy();
    }
    run();
  }
}

TEST_F(EventTest, TheCloseOperationAsksAsTheUserDoes) {
  listen("shell://close-requested", scope("Window", "main"));
  InvokeRequest request;
  request.cmd = "plugin:window|close";
  request.url = parse_url(kLocalPage).value();
  request.body = json::object();
  // The close operation answers from a worker thread.
  auto answer = std::make_shared<testing::WorkerAnswer>();
  // Goes through dispatch and not call(), so the access check and the window group both take part,
  // as for a request from a real page.
  dispatch(app_, app_.window("main"), std::move(request),
           Responder([answer](CallOutcome o) { answer->set(std::move(o)); }));
  ASSERT_TRUE(sim_.sim_loop().run_until([&] { return answer->count() > 0; }));
  run();
  // The operation reports success even though the window stays: it asks for the close and does not
  // promise it.
  EXPECT_EQ(answer->text(), "null");
  EXPECT_NE(window("main"), nullptr) << "held off by the page";
  EXPECT_EQ(deliveries().size(), 1u);
}

// ---- access ----

TEST_F(EventTest, TheGamePageMayNotListen) {
  InvokeRequest request;
  request.cmd = "plugin:event|listen";
  request.url = parse_url("https://play.quillmar.com/QUILLMAR.html?mp=1").value();
  request.body = json{{"event", "e"}, {"target", scope("Any")}, {"handler", 1}};
  Answer answer;
  // The callback may refer to a local because the refusal arrives before dispatch returns; the
  // answer is read without turning the loop. The window is "main" as elsewhere, so the request's
  // url is what gets the call refused.
  dispatch(app_, app_.window("main"), std::move(request), Responder([&answer](CallOutcome o) {
             ++answer.count;
             answer.outcome = std::move(o);
           }));
  EXPECT_EQ(answer.text(), "Command plugin:event|listen not allowed by ACL");
  EXPECT_EQ(app_.events().size(), 0u);
}

}  // namespace
}  // namespace quillmar
