// Routing a call to its group or to the application's handler, the not-found answers, and the
// greeting command.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "commands/platform_traits.h"
#include "dispatch_fixture.h"

namespace quillmar::testing {
namespace {

using nlohmann::json;

const std::string kLocal = "shell://localhost/";
const std::string kGamePage = "https://play.quillmar.com/QUILLMAR.html?mp=1";

TEST(SplitCommandNameTest, Forms) {
  struct Case {
    std::string_view name;
    bool is_group;
    std::string_view group, command;
  };
  const Case cases[] = {
      {"plugin:window|set_size", true, "window", "set_size"},
      {"plugin:window", true, "window", ""},
      {"plugin:window|", true, "window", ""},
      {"plugin:window|a|b", true, "window", "a"},
      {"plugin:window|a|b|c", true, "window", "a"},
      {"plugin:|x", true, "", "x"},
      {"plugin:", true, "", ""},
      {"greet", false, "", "greet"},
      {"plugin", false, "", "plugin"},
      {"Plugin:window|set_size", false, "", "Plugin:window|set_size"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    CommandName name = split_command_name(c.name);
    EXPECT_EQ(name.is_group, c.is_group) << c.name;
    EXPECT_EQ(name.group, c.group) << c.name;
    EXPECT_EQ(name.command, c.command) << c.name;
  }
}

class DispatchTest : public DispatchFixture {};

TEST_F(DispatchTest, GrantedCommandOfAnUnregisteredGroupIsNotFound) {
  EXPECT_EQ(call("plugin:tray|new", kLocal).text(), "plugin tray not found");
  // A refused one is refused, registered or not.
  EXPECT_EQ(call("plugin:nothing|here", kLocal).text(),
            "Command plugin:nothing|here not allowed by ACL");
}

TEST_F(DispatchTest, GroupThatDoesNotKnowTheCommandAnswersWithTheBareName) {
  ASSERT_TRUE(app_.register_group(std::make_unique<IgnorantGroup>("window")).ok());
  EXPECT_EQ(call("plugin:window|title", kLocal).text(), "Command title not found");
  EXPECT_EQ(call("plugin:window|set_size", kGamePage).text(), "Command set_size not found");
}

TEST_F(DispatchTest, FirstGroupOfAName) {
  ASSERT_TRUE(app_.register_group(std::make_unique<EchoGroup>("window")).ok());
  auto again = app_.register_group(std::make_unique<IgnorantGroup>("window"));
  EXPECT_FALSE(again.ok());
  Answer answer = call("plugin:window|center", kGamePage);
  EXPECT_EQ(json::parse(answer.outcome.json)["command"], "center");
}

TEST_F(DispatchTest, ApplicationCommandsByWholeName) {
  EXPECT_EQ(call("frobnicate", kLocal).text(), "Command frobnicate not found");
  EXPECT_EQ(call("Greet", kLocal, json{{"name", "x"}}).text(), "Command Greet not found");
  EXPECT_EQ(call("greet ", kLocal, json{{"name", "x"}}).text(), "Command greet  not found");
  EXPECT_EQ(call("frobnicate", kGamePage).text(), "Command frobnicate not allowed by ACL");
}

TEST_F(DispatchTest, ExtraSegmentsAfterTheCommandAreIgnored) {
  AccessTables tables;
  auto main = LabelPattern::compile("main");
  ASSERT_TRUE(main.ok());
  ResolvedCommand entry{ExecutionContext::local(), {*main}, {}, std::nullopt};
  tables.allowed["plugin:window|set_size|extra"].push_back(std::move(entry));
  auto authority = std::make_shared<const Authority>(
      std::move(tables), OriginTest(LocalOriginRule::CustomScheme, kCustomSchemes, std::nullopt));
  Application app(sim_, context_with(authority), builder());
  auto group = std::make_unique<EchoGroup>("window");
  EchoGroup* window = group.get();
  ASSERT_TRUE(app.register_group(std::move(group)).ok());

  auto entry_window = std::make_shared<WindowEntry>();
  entry_window->label = entry_window->webview_label = "main";
  InvokeRequest request;
  request.cmd = "plugin:window|set_size|extra";
  request.url = *parse_url(kLocal);
  request.body = json::object();
  int answers = 0;
  dispatch(app, entry_window, std::move(request), Responder([&](CallOutcome outcome) {
             ++answers;
             EXPECT_EQ(outcome.kind, CallOutcome::Kind::Json);
           }));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(window->last_command, "set_size");
}

TEST_F(DispatchTest, ContextWithoutTablesGrantsNoGroupCommand) {
  Application app(sim_, ApplicationContext{}, builder());
  ASSERT_TRUE(app.register_group(std::make_unique<EchoGroup>("window")).ok());
  auto window = std::make_shared<WindowEntry>();
  window->label = window->webview_label = "main";
  std::vector<std::string> texts;
  for (const char* cmd : {"plugin:window|center", "greet"}) {
    InvokeRequest request;
    request.cmd = cmd;
    request.url =
        *parse_url(platform_traits().local_origin() + "/");  // the default context's platform
    request.body = json{{"name", "x"}};
    dispatch(app, window, std::move(request),
             Responder([&](CallOutcome outcome) { texts.push_back(outcome.json); }));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{
                       json("Command plugin:window|center not allowed by ACL").dump(),
                       json("Hello, x! You've been greeted from C++!").dump()}));
}

TEST_F(DispatchTest, CallFromAWindowThatIsGoneIsRefused) {
  register_echo_groups();
  InvokeRequest request;
  request.cmd = "plugin:window|center";
  request.url = *parse_url(kLocal);
  std::string text;
  dispatch(app_, nullptr, std::move(request),
           Responder([&](CallOutcome outcome) { text = outcome.json; }));
  EXPECT_EQ(text, json("Command plugin:window|center not allowed by ACL").dump());
}

// A group that throws has failed its call; the launcher goes on.
class ThrowingGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(Invocation&) override { throw std::runtime_error("boom"); }
};

TEST_F(DispatchTest, ThrowingGroupFailsOnlyItsCall) {
  ASSERT_TRUE(app_.register_group(std::make_unique<ThrowingGroup>()).ok());
  EXPECT_EQ(call("plugin:window|center", kLocal).text(), "runtime error: boom");
}

// Answers from a worker thread, later: the store lock is not held while it answers.
class LaterGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(Invocation& call) override {
    workers.emplace_back([responder = std::move(call.responder)]() mutable { responder.ok(7); });
    return true;
  }
  std::vector<std::thread> workers;
};

TEST_F(DispatchTest, GroupMayAnswerFromAnotherThread) {
  auto group = std::make_unique<LaterGroup>();
  LaterGroup* later = group.get();
  ASSERT_TRUE(app_.register_group(std::move(group)).ok());
  std::atomic<int> answers{0};
  auto window = std::make_shared<WindowEntry>();
  window->label = window->webview_label = "main";
  for (int i = 0; i < 8; ++i) {
    InvokeRequest request;
    request.cmd = "plugin:window|center";
    request.url = *parse_url(kGamePage);
    dispatch(app_, window, std::move(request), Responder([&](CallOutcome outcome) {
               EXPECT_EQ(outcome.json, "7");
               answers.fetch_add(1);
             }));
  }
  for (auto& t : later->workers) t.join();
  EXPECT_EQ(answers.load(), 8);
}

struct GreetCase {
  std::string name;
  CallBody body;
  bool ok;
  std::string text;  // the greeting, or the failure text
};

TEST_F(DispatchTest, Greet) {
  const std::string wrap = "invalid args `name` for command `greet`: ";
  const std::vector<GreetCase> cases = {
      {"World", json{{"name", "World"}}, true, "Hello, World! You've been greeted from C++!"},
      {"empty name", json{{"name", ""}}, true, "Hello, ! You've been greeted from C++!"},
      {"as given", json{{"name", "  \"<b>\" é\n"}, {"other", 1}}, true,
       "Hello,   \"<b>\" é\n! You've been greeted from C++!"},
      {"empty object", json::object(), false, wrap + "command greet missing required key name"},
      {"array", json::array({"World"}), false, wrap + "command greet missing required key name"},
      {"null body", json(nullptr), false, wrap + "command greet missing required key name"},
      {"key case", json{{"Name", "World"}}, false,
       wrap + "command greet missing required key name"},
      {"number", json{{"name", 5}}, false,
       wrap + "invalid type: integer `5`, expected a borrowed string"},
      {"null", json{{"name", nullptr}}, false,
       wrap + "invalid type: null, expected a borrowed string"},
      {"bytes", Bytes(std::string("name=World")), false,
       wrap + "command greet expected a value for key name but the IPC call used a bytes payload"},
  };
  for (const GreetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = call("greet", kLocal, c.body);
    EXPECT_EQ(answer.failed(), !c.ok);
    if (c.ok) {
      EXPECT_EQ(answer.outcome.json, json(c.text).dump());
    } else {
      EXPECT_EQ(answer.text(), c.text);
    }
  }
}

}  // namespace
}  // namespace quillmar::testing
