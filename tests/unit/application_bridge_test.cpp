// The application wires every web view to the transport: `ipc` requests, posted messages,
// channel fetches through dispatch, and parked channel data that goes with its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/builder.h"
#include "app/context.h"
#include "bridge/channel.h"
#include "bridge/channel_data_queue.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr std::string_view kKey = "Hk7=x.Q2]rT9@z5&aB#1";

class ApplicationBridgeTest : public ::testing::Test {
 protected:
  ApplicationBridgeTest() {
    auto context = build_context();
    EXPECT_TRUE(context);
    Builder builder;
    builder.invoke_key = std::string(kKey);
    app = std::make_unique<Application>(sim, std::move(*context), std::move(builder));
    EXPECT_TRUE(app->setup());
  }

  platform::sim::SimWindow& page() { return *sim.window("main"); }

  std::vector<platform::SchemeResponse> send(platform::SchemeRequest r) {
    auto answers = std::make_shared<std::vector<platform::SchemeResponse>>();
    page().send_scheme_request("ipc", std::move(r),
                               [answers](platform::SchemeResponse a) { answers->push_back(a); });
    sim.sim_loop().run_pending();
    return *answers;
  }

  platform::sim::SimPlatform sim;
  std::unique_ptr<Application> app;
};

// A channel to the main window's page, as a command that takes one gets it.
Result<Channel> open_channel(Application& app) {
  Invocation call;
  call.app = &app;
  call.window = app.window("main");
  call.window_label = "main";
  call.webview_label = "main";
  return Channel::bind(call, "__CHANNEL__:5");
}

TEST_F(ApplicationBridgeTest, IpcRequestsReachTheTransport) {
  platform::SchemeRequest options;
  options.method = "OPTIONS";
  auto answers = send(options);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(*answers[0].headers.find("Access-Control-Allow-Origin"), "*");

  platform::SchemeRequest post;
  post.method = "POST";
  post.uri = "ipc://localhost/greet";
  answers = send(post);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::string(answers[0].body.view()), "missing Shell-Invoke-Key header");
}

TEST_F(ApplicationBridgeTest, PostedMessagesReachTheTransport) {
  page().post_message("{", "https://game.example/");
  sim.sim_loop().run_pending();
  ASSERT_EQ(page().scripts().size(), 1u);
  EXPECT_THAT(page().scripts()[0], StartsWith("console.error("));
}

TEST_F(ApplicationBridgeTest, ChannelDataIsFetchedThroughDispatchAndDroppedWithItsWindow) {
  auto channel = open_channel(*app);
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->send_bytes(Bytes(std::string(2000, 'a'))));
  ASSERT_TRUE(channel->send_bytes(Bytes(std::string(2000, 'b'))));
  sim.sim_loop().run_pending();
  EXPECT_EQ(app->transport().channel_data->size(), 2u);

  platform::SchemeRequest fetch;
  fetch.method = "POST";
  fetch.uri = "ipc://localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch";
  fetch.headers.add("Content-Type", "application/json");
  fetch.headers.add("Origin", "https://play.quillmar.com");
  fetch.headers.add("Shell-Callback", "1");
  fetch.headers.add("Shell-Error", "2");
  fetch.headers.add("Shell-Invoke-Key", std::string(kKey));
  fetch.headers.add("Shell-Channel-Id", "0");
  fetch.body = Bytes(std::string("null"));
  auto answers = send(fetch);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(*answers[0].headers.find("Shell-Response"), "ok");
  EXPECT_EQ(std::string(answers[0].body.view()), std::string(2000, 'a'));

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
  page().navigate("https://play.quillmar.com/QUILLMAR.html?mp=1");
  EXPECT_EQ(app->transport().channel_data->size(), 0u);
}

}  // namespace
}  // namespace quillmar
