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

// The posting document's origin, as the backend names it.
constexpr std::string_view kOrigin = "https://game.example";

// A call's text as the page's bridge makes it.
struct CallText {
  // Defaults of a call the transport accepts. The first id receives a success and the second a
  // failure, so replies in these tests start with 11 or 22. Each test changes just the part it is
  // about.
  std::string ids = "11 22";
  std::string command = "greet";
  std::string key = std::string(kKey);
  std::string document = "d0c";
  std::string headers;
  std::string arguments = R"({"name":"World"})";

  // Joins three lines and a rest: ids, command and key separated by spaces, then the document id,
  // then the headers, then the arguments to the end of the text. The line breaks stay even when a
  // part is empty, so a call without headers still has an empty third line.
  std::string text() const {
    return ids + ' ' + command + ' ' + key + '\n' + document + '\n' + headers + '\n' + arguments;
  }
};

std::string call_text(std::string command = "greet") {
  CallText call;
  call.command = std::move(command);
  return call.text();
}

// What became of one posted call. The callback, the release marker and the test share it, so an
// answer that comes after the posting call returned still has a place to go.
struct Replies {
  std::vector<std::string> texts;
  std::vector<std::thread::id> threads;
  // Set by the deleter in post_call() when the last copy of the reply callback is gone. Together
  // with an empty `texts` it tells a dropped call from one still waiting for its answer.
  bool released = false;  // the engine's reply was let go (answered or not)
};

class PostedCallTest : public TransportTest {
 protected:
  // Posts `text` as a page of `origin` would, and runs the main loop until it is quiet.
  std::shared_ptr<Replies> post_call(const std::string& text, std::string_view origin = kOrigin) {
    // Scripts left from an earlier call would otherwise show up in scripts() when a test posts in
    // a loop.
    page().clear_scripts();
    auto replies = std::make_shared<Replies>();
    // A shared pointer to null still runs its deleter when its last owner goes. The callback
    // captures one copy and this local is the other, so `released` can turn true only after this
    // function has returned and the engine's side has let go of the callback.
    auto on_release =
        std::shared_ptr<void>(nullptr, [replies](void*) { replies->released = true; });
    page().post_call(text, std::string(origin), [replies, on_release](std::string answer) {
      replies->texts.push_back(std::move(answer));
      replies->threads.push_back(std::this_thread::get_id());
    });
    // An answer may be queued for the main thread instead of given inside post_call(), so the
    // queue is emptied before the caller looks at the replies.
    sim.sim_loop().run_pending();
    return replies;
  }
};

// A reply is the id to settle, a colon, a letter for the kind and the value. With `j` the value is
// JSON: fail("no") on ids 11 and 22 gives 22:j"no" with its quotes, and ok("hi") gives 11:j"hi".
// The large object is 9011 characters of JSON and comes back whole.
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
    // Captures the case by reference, which holds because post_call() finishes the call within
    // this pass of the loop.
    command = [&](InvokeRequest&, Responder& r) { c.answer(r); };
    auto replies = post_call(call_text());
    EXPECT_THAT(replies->texts, ElementsAre(c.reply));
    EXPECT_TRUE(replies->released);
    // The reply alone carries the answer; a callback script as well would settle the same call
    // twice.
    EXPECT_THAT(scripts(), IsEmpty());
  }
}

// The command arrives percent-encoded, so %3A and %7C must become the colon and the bar. The
// page's own Shell-Document header must give way to the document line of the text, or a page could
// direct answers to another document.
TEST_F(PostedCallTest, TheCallIsTheOneTheSchemeWouldMake) {
  CallText text;
  text.command = "plugin%3Awindow%7Ccenter";
  text.headers = R"({"x-trace":"t1","Shell-Document":"forged"})";
  post_call(text.text(), "https://game.example:8443");
  // No arguments: the scheme's empty body, read as {}.
  text.headers.clear();
  // Both parts are now empty, so the text ends right after the third line break.
  text.arguments.clear();
  post_call(text.text());
  ASSERT_EQ(calls.size(), 2u);
  const InvokeRequest& c = calls[0];
  EXPECT_EQ(c.cmd, "plugin:window|center");
  EXPECT_EQ(c.callback, 11u);
  EXPECT_EQ(c.error, 22u);
  EXPECT_EQ(c.url.href(), "https://game.example:8443/");
  EXPECT_EQ(std::get<json>(c.body), (json{{"name", "World"}}));
  // The order counts too: the page's headers come first and the document's id is added last, with
  // the value "forged" gone.
  EXPECT_EQ(c.headers.items(), (std::vector<std::pair<std::string, std::string>>{
                                   {"x-trace", "t1"}, {"Shell-Document", "d0c"}}));
  EXPECT_EQ(std::get<json>(calls[1].body), json::object());
}

// Without two valid ids there is nobody to answer, so such texts get no reply at all. The list
// covers a missing line break, a first line one word short, ids that are no number, negative or
// one above the largest 32-bit value (4294967295), and headers that are no JSON object of strings.
TEST_F(PostedCallTest, TextsTheBridgeDoesNotMakeAreDropped) {
  auto with = [](auto change) {
    CallText call;
    change(call);
    return call.text();
  };
  const std::vector<std::string> texts = {
      "",
      "11 22 greet key",
      "11 22 greet\nd0c\n\n{}",
      with([](CallText& c) { c.ids = "11 x"; }),
      with([](CallText& c) { c.ids = "-1 22"; }),
      with([](CallText& c) { c.ids = "11 4294967296"; }),
      with([](CallText& c) { c.headers = "[1]"; }),
      with([](CallText& c) { c.headers = R"({"a":1})"; }),
      with([](CallText& c) { c.headers = "{"; }),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto replies = post_call(text);
    EXPECT_THAT(replies->texts, IsEmpty());
    // A dropped call must still let go of the callback, since the engine's reply is held by it.
    EXPECT_TRUE(replies->released);
  }
  EXPECT_THAT(calls, IsEmpty());
}

// The letter `t` marks plain text, here the parser's message, sent to the error id 22. The
// expected text is taken from a scheme request with the same broken body, so the two carriers
// cannot drift apart.
TEST_F(PostedCallTest, ArgumentsThatDoNotParseAreRefusedWithTheParsersWords) {
  CallText text;
  text.arguments = "{not json";
  auto replies = post_call(text.text());
  Answer scheme = send_one(post("greet", "{not json"));
  EXPECT_THAT(replies->texts, ElementsAre("22:t" + scheme.body()));
  EXPECT_THAT(scheme.body(), ::testing::StartsWith("parse error at line 1"));
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(PostedCallTest, BytesGoToTheCallbackOfTheCallingDocument) {
  // The length is given because the bytes are data and not text that ends at a zero.
  command = [](InvokeRequest&, Responder& r) { r.ok_bytes(Bytes(std::string("\x01\xff", 2))); };
  auto replies = post_call(call_text());
  // The reply only settles the engine's promise; the answer is the callback message.
  EXPECT_THAT(replies->texts, ElementsAre(""));
  EXPECT_THAT(scripts(), ElementsAre(for_document(
                             "d0c",
                             "window.__SHELL_INTERNALS__.runCallback(11, new Uint8Array([1,255])"
                             ".buffer)")));
}

// Posts by hand instead of through post_call(), because the main loop must not run before the
// worker has finished. Only then does the empty list after join() prove that the worker did not
// call the reply itself.
TEST_F(PostedCallTest, AnAnswerFromAWorkerIsRepliedOnTheMainThread) {
  std::thread worker;
  command = [&](InvokeRequest&, Responder& r) {
    // The responder is moved into the thread, so it outlives the command that received it. The
    // command has to run inside post_call() for `worker` to be joinable below.
    worker = std::thread([r = std::move(r)]() mutable { r.ok("late"); });
  };
  page().clear_scripts();
  auto replies = std::make_shared<Replies>();
  page().post_call(call_text(), std::string(kOrigin), [replies](std::string answer) {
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
  for (std::string_view origin : {"null", "not a url"}) {
    SCOPED_TRACE(origin);
    CallText text;
    // A wrong key is dropped without a reply, so getting the origin's error here proves the order
    // of the two checks.
    text.key = "nope";  // the scheme reads the origin before the key
    auto replies = post_call(text.text(), origin);
    EXPECT_THAT(replies->texts, ElementsAre("22:tOrigin header is not a valid URL"));
  }
  EXPECT_THAT(calls, IsEmpty());
}

// Two reasons for silence: a wrong key, reported on stderr only, and a web view that has closed.
// The second call carries the right key, so the closed web view alone explains its missing reply.
TEST_F(PostedCallTest, WhatTheSchemeDropsIsReleasedUnanswered) {
  CallText wrong_key;
  wrong_key.key = "nope";
  wrong_key.arguments = "{not json";  // never read: the key comes first
  ::testing::internal::CaptureStderr();
  auto replies = post_call(wrong_key.text());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("wrong invoke key"));
  EXPECT_THAT(replies->texts, IsEmpty());
  EXPECT_TRUE(replies->released);

  page().page_closes_webview();
  replies = post_call(call_text());
  EXPECT_THAT(replies->texts, IsEmpty());
  EXPECT_TRUE(replies->released);
  EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace quillmar::testing
