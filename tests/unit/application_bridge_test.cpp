// The application wires every web view to the transport: `ipc` requests, posted messages,
// channel fetches through dispatch, and parked channel data that goes with its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/builder.h"
#include "app/compiled_context.h"
#include "bridge/channel.h"
#include "commands/binding.h"
#include "commands/channel_data_queue.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// The constructor gives this to the builder and the fetch test sends it back as
// `Shell-Invoke-Key`, so both sides read one constant and cannot drift apart.
constexpr std::string_view kKey = "Hk7=x.Q2]rT9@z5&aB#1";

class ApplicationBridgeTest : public ::testing::Test {
 protected:
  // Setup is checked with EXPECT because the ASSERT macros expand to a return statement with a
  // value, which a constructor may not contain.
  ApplicationBridgeTest() {
    auto context = build_context();
    EXPECT_TRUE(context);
    Builder builder;
    builder.invoke_key = std::string(kKey);
    app = std::make_unique<Application>(sim, std::move(*context), std::move(builder));
    EXPECT_TRUE(app->setup());
  }

  // The window is looked up again on every call and dereferenced unchecked, so use this while the
  // main window exists. The closing test makes its last call to it for the click that closes the
  // window.
  platform::sim::SimWindow& page() { return *sim.window("main"); }

  // Hands the request to the page's `ipc` handler, drains the loop and returns whatever was
  // answered by then. The result is a vector so that callers can assert exactly one answer: none
  // and two both show up as a wrong size.
  std::vector<platform::SchemeResponse> send(platform::SchemeRequest r) {
    // The callback holds its own reference to the vector, so an answer arriving after this
    // function has returned still writes to live memory.
    auto answers = std::make_shared<std::vector<platform::SchemeResponse>>();
    page().send_scheme_request("ipc", std::move(r),
                               [answers](platform::SchemeResponse a) { answers->push_back(a); });
    sim.sim_loop().run_pending();
    return *answers;
  }

  // Declared before `app` because members are destroyed in reverse order: the application goes
  // first, then the platform it was built on.
  platform::sim::SimPlatform sim;
  std::unique_ptr<Application> app;
};

// A channel to the main window's page, as a command that takes one gets it.
Result<Channel> open_channel(Application& app,
                             nlohmann::json body = {{"onData", "__CHANNEL__:5"}}) {
  // Filled in by hand, with no request behind it, so a test gets a channel without registering a
  // `stream` command. The command name set here is the one the binding errors quote.
  Invocation call;
  call.command = "stream";
  call.body = std::move(body);
  call.host = &app;
  call.window = app.window("main");
  call.window_label = "main";
  call.webview_label = "main";
  Args args(call);
  Channel channel = args.required("onData", channel_argument(call));
  // `required` hands back a Channel even when binding failed, so `ok()` has to be asked before
  // that value is used.
  if (!args.ok()) return make_error(args.error());
  return channel;
}

// A channel argument binds like every other argument: whatever is wrong with it, the call fails
// with the invalid-arguments message naming the key and the command.
TEST_F(ApplicationBridgeTest, AChannelArgumentFailsWithTheInvalidArgumentsMessage) {
  const std::string prefix = "invalid args `onData` for command `stream`: ";
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"onData", 42}}, "invalid type: integer `42`, expected a string"},
      {{{"onData", nlohmann::json::array()}}, "invalid type: sequence, expected a string"},
      {{{"onData", "__CHANNEL__:abc"}},
       "invalid channel value `__CHANNEL__:abc`, expected a string in the `__CHANNEL__:ID` format"},
      {nlohmann::json::object(), "command stream missing required key onData"},
  };
  for (const auto& [body, detail] : cases) {
    auto channel = open_channel(*app, body);
    ASSERT_FALSE(channel) << body;
    EXPECT_EQ(channel.message(), prefix + detail);
  }
  // A leading plus sign is accepted in the id: `+7` binds as 7, while `abc` above is refused.
  auto bound = open_channel(*app, {{"onData", "__CHANNEL__:+7"}});
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->id(), 7u);
}

TEST_F(ApplicationBridgeTest, IpcRequestsReachTheTransport) {
  platform::SchemeRequest options;
  options.method = "OPTIONS";
  auto answers = send(options);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(*answers[0].headers.find("Access-Control-Allow-Origin"), "*");

  platform::SchemeRequest post;
  // No header is set, and the answer names the missing key header rather than anything about
  // `greet`.
  post.method = "POST";
  post.uri = "ipc://localhost/greet";
  answers = send(post);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::string(answers[0].body.view()), "missing Shell-Invoke-Key header");
}

TEST_F(ApplicationBridgeTest, PostedMessagesReachTheTransport) {
  // A lone brace is not valid JSON, so there is no callback to be read from it; the failure shows
  // up as a script that logs to the page's console.
  page().post_message("{", "https://game.example/");
  sim.sim_loop().run_pending();
  ASSERT_EQ(page().scripts().size(), 1u);
  EXPECT_THAT(page().scripts()[0], StartsWith("console.error("));
}

TEST_F(ApplicationBridgeTest, ChannelDataIsFetchedThroughDispatchAndDroppedWithItsWindow) {
  auto channel = open_channel(*app);
  ASSERT_TRUE(channel);
  // At 2000 bytes the payloads are parked in the queue, as the size of 2 below confirms, and the
  // page gets a script with an id to fetch them by. Different letters tell the two apart.
  ASSERT_TRUE(channel->send_bytes(Bytes(std::string(2000, 'a'))));
  ASSERT_TRUE(channel->send_bytes(Bytes(std::string(2000, 'b'))));
  sim.sim_loop().run_pending();
  EXPECT_EQ(app->transport().channel_data->size(), 2u);
  const std::string& script = page().scripts().front();
  // The searched text is 20 characters long, so `at` lands on the first character of the id; the
  // id then runs up to the next single quote.
  const size_t at = script.find("Shell-Channel-Id': '") + 20;
  const std::string data_id = script.substr(at, script.find('\'', at) - at);

  platform::SchemeRequest fetch;
  fetch.method = "POST";
  // `%3A` is a colon and `%7C` a vertical bar, so the path decodes to
  // `plugin:__SHELL_CHANNEL__|fetch`.
  fetch.uri = "ipc://localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch";
  fetch.headers.add("Content-Type", "application/json");
  fetch.headers.add("Origin", "https://play.quillmar.com");
  fetch.headers.add("Shell-Callback", "1");
  fetch.headers.add("Shell-Error", "2");
  fetch.headers.add("Shell-Invoke-Key", std::string(kKey));
  // The id came from the first script, so the body expected below is the run of `a`, the payload
  // sent first.
  fetch.headers.add("Shell-Channel-Id", data_id);
  fetch.body = Bytes(std::string("null"));
  auto answers = send(fetch);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(*answers[0].headers.find("Shell-Response"), "ok");
  EXPECT_EQ(std::string(answers[0].body.view()), std::string(2000, 'a'));

  // The second payload was not fetched, so an empty queue after this shows that closing the window
  // discards what is still parked.
  page().user_clicks_close();
  sim.sim_loop().run_pending();
  EXPECT_EQ(app->transport().channel_data->size(), 0u);
  // The window is gone: the stream can no longer deliver.
  EXPECT_FALSE(channel->send(1));
}

TEST_F(ApplicationBridgeTest, ChannelDataParkedForAPageGoesWhenANewDocumentLoads) {
  auto channel = open_channel(*app);
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->send_bytes(Bytes(std::string(2000, 'a'))));
  sim.sim_loop().run_pending();
  EXPECT_EQ(app->transport().channel_data->size(), 1u);
  // The window stays open here, and the loop is not run before the queue is checked: the parked
  // data has to be gone by the time `navigate` returns.
  page().navigate("https://play.quillmar.com/QUILLMAR.html?mp=1");
  EXPECT_EQ(app->transport().channel_data->size(), 0u);
}

}  // namespace
}  // namespace quillmar
