// Calls posted with a reply: the same checks and answers as the ipc scheme, the answer as the
// reply's text, bytes through a callback message, and nothing answered that the scheme drops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/page_delivery.h"
#include "bridge/posted_call.h"
#include "transport_fixture.h"

namespace quillmar::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::string_view kDocument = "https://game.example/QUILLMAR.html?mp=1";

// What the page's bridge posts for a call.
json call_text(std::string cmd = "greet") {
  return json{{"cmd", cmd},
              {"callback", 11},
              {"error", 22},
              {"options", {{"headers", {{"Shell-Document", "d0c"}}}}},
              {"payload", {{"name", "World"}}},
              {"__SHELL_INVOKE_KEY__", kKey}};
}

struct Replies {
  std::vector<std::string> texts;
  std::vector<std::thread::id> threads;
  bool released = false;  // the engine's reply was let go (answered or not)
};

class PostedCallTest : public TransportTest {
 protected:
  // Posts `text` as the page at `url` would, and runs the main loop until it is quiet.
  std::shared_ptr<Replies> post_call(const std::string& text, std::string_view url = kDocument) {
    page().clear_scripts();
    auto replies = std::make_shared<Replies>();
    auto on_release =
        std::shared_ptr<void>(nullptr, [replies](void*) { replies->released = true; });
    page().post_call(text, std::string(url), [replies, on_release](std::string answer) {
      replies->texts.push_back(std::move(answer));
      replies->threads.push_back(std::this_thread::get_id());
    });
    sim.sim_loop().run_pending();
    return replies;
  }
};

TEST_F(PostedCallTest, AnswersAreTheReplyText) {
  std::string big_object = json{{"data", std::string(9000, 'x')}}.dump();
  struct Case {
    const char* what;
    std::function<void(Responder&)> answer;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"failure", [](Responder& r) { r.fail("no"); }, "22:j\"no\""},
      {"scalar JSON", [](Responder& r) { r.ok("hi"); }, "11:j\"hi\""},
      {"null", [](Responder& r) { r.ok(nullptr); }, "11:jnull"},
      // Larger than any script the core would run for it: the reply has no such limit.
      {"large object", [&](Responder& r) { r.resolve(CallOutcome::ok_json(big_object)); },
       "11:j" + big_object},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    command = [&](InvokeRequest&, Responder& r) { c.answer(r); };
    auto replies = post_call(call_text().dump());
    EXPECT_THAT(replies->texts, ElementsAre(c.reply));
    EXPECT_TRUE(replies->released);
    EXPECT_THAT(scripts(), IsEmpty());
  }
}

TEST_F(PostedCallTest, TheCallIsTheOneTheSchemeWouldMake) {
  json m = call_text("plugin:window|center");
  m["options"]["headers"]["x-trace"] = "t1";
  post_call(m.dump(), "https://game.example/QUILLMAR.html?mp=1#top");
  ASSERT_EQ(calls.size(), 1u);
  const InvokeRequest& c = calls[0];
  EXPECT_EQ(c.cmd, "plugin:window|center");
  EXPECT_EQ(c.callback, 11u);
  EXPECT_EQ(c.error, 22u);
  EXPECT_EQ(c.url.href(), "https://game.example/QUILLMAR.html?mp=1#top");
  EXPECT_EQ(std::get<json>(c.body), (json{{"name", "World"}}));
  ASSERT_NE(c.headers.find("X-Trace"), nullptr);
  EXPECT_EQ(*c.headers.find("X-Trace"), "t1");
}

TEST_F(PostedCallTest, BytesGoToTheCallbackOfTheCallingDocument) {
  command = [](InvokeRequest&, Responder& r) { r.ok_bytes(Bytes(std::string("\x01\xff", 2))); };
  auto replies = post_call(call_text().dump());
  // The reply only settles the engine's promise; the answer is the callback message.
  EXPECT_THAT(replies->texts, ElementsAre(""));
  EXPECT_THAT(scripts(), ElementsAre(for_document(
                             "d0c",
                             "window.__SHELL_INTERNALS__.runCallback(11, new Uint8Array([1,255])"
                             ".buffer)")));
}

TEST_F(PostedCallTest, AnAnswerFromAWorkerIsRepliedOnTheMainThread) {
  std::thread worker;
  command = [&](InvokeRequest&, Responder& r) {
    worker = std::thread([r = std::move(r)]() mutable { r.ok("late"); });
  };
  page().clear_scripts();
  auto replies = std::make_shared<Replies>();
  page().post_call(call_text().dump(), std::string(kDocument), [replies](std::string answer) {
    replies->texts.push_back(std::move(answer));
    replies->threads.push_back(std::this_thread::get_id());
  });
  worker.join();
  EXPECT_THAT(replies->texts, IsEmpty());
  sim.sim_loop().run_pending();
  EXPECT_THAT(replies->texts, ElementsAre("11:j\"late\""));
  EXPECT_THAT(replies->threads, ElementsAre(std::this_thread::get_id()));
}

TEST_F(PostedCallTest, ADocumentWithoutAnOriginIsRefusedAsOnTheScheme) {
  for (std::string_view url : {"null", "not a url"}) {
    SCOPED_TRACE(url);
    json m = call_text();
    m["__SHELL_INVOKE_KEY__"] = "nope";  // the scheme reads the origin before the key
    auto replies = post_call(m.dump(), url);
    EXPECT_THAT(replies->texts, ElementsAre("22:tOrigin header is not a valid URL"));
  }
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(PostedCallTest, WhatTheSchemeDropsIsReleasedUnanswered) {
  json wrong_key = call_text();
  wrong_key["__SHELL_INVOKE_KEY__"] = "nope";
  ::testing::internal::CaptureStderr();
  auto replies = post_call(wrong_key.dump());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("wrong invoke key"));
  EXPECT_THAT(replies->texts, IsEmpty());
  EXPECT_TRUE(replies->released);

  for (std::string text : {"not json", "[1,2]", R"({"cmd":"greet"})"}) {
    SCOPED_TRACE(text);
    replies = post_call(text);
    EXPECT_THAT(replies->texts, IsEmpty());
    EXPECT_TRUE(replies->released);
    EXPECT_THAT(scripts(), IsEmpty());
  }

  page().page_closes_webview();
  replies = post_call(call_text().dump());
  EXPECT_THAT(replies->texts, IsEmpty());
  EXPECT_TRUE(replies->released);
  EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace quillmar::testing
