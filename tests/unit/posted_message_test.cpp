// The message carrier: parsing posted calls, the console.error on bad text, the document URL,
// and how answers come back (callback script or callback channel).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/callback_script.h"
#include "bridge/page_delivery.h"
#include "transport_fixture.h"

namespace quillmar::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::string_view kDocument = "https://game.example/QUILLMAR.html?mp=1";

// A message the transport accepts, as JSON so that tests can erase or replace single fields. The
// flag in `options` forbids the callback channel, so answers to an unchanged message come as
// scripts whatever their size.
json message(std::string cmd = "greet") {
  return json{{"cmd", cmd},
              {"callback", 11},
              {"error", 22},
              {"payload", {{"name", "World"}}},
              {"options", {{"customProtocolIpcBlocked", true}}},
              {"__SHELL_INVOKE_KEY__", kKey}};
}

class PostedMessageTest : public TransportTest {
 protected:
  // Returns just the scripts this message caused. The main loop is not run here, so a script
  // counts only if it ran before post_message() returned.
  std::vector<std::string> post_message(const std::string& text, std::string_view url = kDocument) {
    page().clear_scripts();
    page().post_message(text, std::string(url));
    return scripts();
  }
};

// Each broken text must give exactly one console.error and no call. The expected texts are
// compared as beginnings, which leaves room for details the parser adds after them.
TEST_F(PostedMessageTest, TextThatIsNotAMessageLogsOneConsoleError) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Drops one top-level field from an otherwise good message, so the error can only come from that
  // field.
  auto without = [](const char* name) {
    json m = message();
    m.erase(name);
    return m.dump();
  };
  // Replaces one top-level field, including all of `options`: a case that sets headers there has
  // no blocked flag any more.
  auto with = [](const char* name, json value) {
    json m = message();
    m[name] = std::move(value);
    return m.dump();
  };
  const std::vector<Case> cases = {
      {"not json", "parse error at line 1, column 2"},
      {"[1,2]", "invalid type: sequence, expected a message object"},
      {without("cmd"), "missing field `cmd`"},
      {with("cmd", 5), "invalid type: integer `5`, expected a string"},
      {without("callback"), "missing field `callback`"},
      {with("callback", -1), "invalid value: integer `-1`, expected u32"},
      {with("callback", 4294967296), "invalid value: integer `4294967296`, expected u32"},
      {with("error", 1.5), "invalid type: floating point `1.5`, expected u32"},
      {with("options", "x"), "invalid type: string \"x\", expected an options object"},
      {with("options", {{"headers", {{"A", 1}}}}), "invalid type: integer `1`, expected a string"},
      {with("options", {{"customProtocolIpcBlocked", "yes"}}),
       "invalid type: string \"yes\", expected a boolean"},
      {without("__SHELL_INVOKE_KEY__"), "missing field `__SHELL_INVOKE_KEY__`"},
  };
  for (const auto& c : cases) {
    auto ran = post_message(c.text);
    ASSERT_EQ(ran.size(), 1u) << c.text;
    // The opening up to the bracket is 14 characters. The slice below starts there and is 15
    // shorter than the script, which also removes the closing bracket and leaves the quoted
    // literal for the JSON parser.
    ASSERT_THAT(ran[0], StartsWith("console.error(\"")) << c.text;
    // The message is a JSON string literal: nothing of the text runs as script.
    json argument = json::parse(ran[0].substr(14, ran[0].size() - 15));
    ASSERT_TRUE(argument.is_string());
    EXPECT_THAT(argument.get<std::string>(), StartsWith(c.error)) << c.text;
  }
  EXPECT_TRUE(calls.empty());
}

// Unlike the call text of the reply carrier, a message holds the command unencoded, and the call's
// URL is the document's whole address with query and fragment, not its origin alone.
TEST_F(PostedMessageTest, AMessageBecomesACall) {
  json m = message("plugin:window|center");
  m["options"] = {{"headers", {{"X-Thing", "1"}}}};
  post_message(m.dump(), "https://game.example/QUILLMAR.html?mp=1#top");
  ASSERT_EQ(calls.size(), 1u);
  const InvokeRequest& c = calls[0];
  EXPECT_EQ(c.cmd, "plugin:window|center");
  EXPECT_EQ(c.callback, 11u);
  EXPECT_EQ(c.error, 22u);
  EXPECT_EQ(c.url.href(), "https://game.example/QUILLMAR.html?mp=1#top");
  EXPECT_EQ(std::get<json>(c.body), (json{{"name", "World"}}));
  // Must stop the test when the header is missing, because the next line dereferences the pointer.
  ASSERT_NE(c.headers.find("X-Thing"), nullptr);
  EXPECT_EQ(*c.headers.find("X-Thing"), "1");
}

// The first message has null options and no payload, the second has neither field. A missing
// payload becomes a null body, not the empty object that a posted call without arguments gets.
TEST_F(PostedMessageTest, OptionalPartsMayBeAbsentOrNull) {
  json m = message();
  m.erase("payload");
  m["options"] = nullptr;
  post_message(m.dump());
  m.erase("options");
  post_message(m.dump());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(std::get<json>(calls[0].body).is_null());
  EXPECT_TRUE(calls[1].headers.items().empty());
}

TEST_F(PostedMessageTest, IgnoredWhenTheDocumentUrlOrTheWebViewIsGone) {
  // A good message from a document whose URL does not parse is dropped without even a console
  // error.
  EXPECT_TRUE(post_message(message().dump(), "not a url").empty());
  EXPECT_TRUE(post_message("not json", "not a url").size() == 1u);  // parse errors come first
  // From here the page is used directly, because the main loop has to run before the scripts are
  // read: an error queued for a closed web view would otherwise go unseen.
  page().clear_scripts();
  page().page_closes_webview();
  page().post_message("not json", std::string(kDocument));
  sim.sim_loop().run_pending();
  EXPECT_TRUE(page().scripts().empty());
  EXPECT_TRUE(calls.empty());
}

// The page learns nothing, neither through its error callback nor through console.error; only
// stderr has the message.
TEST_F(PostedMessageTest, AWrongKeyGetsNoAnswer) {
  json m = message();
  m["__SHELL_INVOKE_KEY__"] = "nope";
  ::testing::internal::CaptureStderr();
  auto ran = post_message(m.dump());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_THAT(err, HasSubstr("wrong invoke key"));
}

// The form of an answer depends on its kind, its size and whether the channel is allowed. Small
// JSON is written into the script. Bytes become a buffer when the channel is allowed and a plain
// array of numbers when it is blocked. A large object is parked under an id for the page to fetch
// when the channel is allowed, and written out in full when it is blocked.
TEST_F(PostedMessageTest, AnswersComeBackAsCallbackScriptsOrThroughACallbackChannel) {
  std::string big_object = json{{"data", std::string(9000, 'x')}}.dump();
  struct Case {
    const char* what;
    std::string cmd;
    bool blocked;
    // Left null for the fetch case: the transport has to answer that command itself, since calling
    // an empty function would throw.
    std::function<void(Responder&)> answer;
    std::string expected;  // the one script run; @ID@ stands for the data id of a parked body
    std::string document;  // the Shell-Document header, if any
  };
  // The order matters in one place: the large object with the channel allowed leaves its id in
  // `parked`, and the later fetch case takes that body. The fetch answer is written into the
  // script although it is large, as parking it again would send the page round in a circle. The
  // last case has a header with quotes and brackets in it; the answer then runs without the
  // document wrapper, and the header's text never enters a script.
  const std::vector<Case> cases = {
      {"failure", "greet", false, [](Responder& r) { r.fail("no"); },
       "window.__SHELL_INTERNALS__.runCallback(22, \"no\")"},
      {"scalar JSON", "greet", false, [](Responder& r) { r.ok("hi"); },
       "window.__SHELL_INTERNALS__.runCallback(11, \"hi\")"},
      {"small object, channel allowed", "greet", false,
       [](Responder& r) {
         r.ok(json{{"a", 1}});
       },
       "window.__SHELL_INTERNALS__.runCallback(11, {\"a\":1})"},
      {"bytes, channel not allowed", "greet", true,
       [](Responder& r) { r.ok_bytes(Bytes(std::string("\x01\xff", 2))); },
       "window.__SHELL_INTERNALS__.runCallback(11, [1,255])"},
      {"small bytes, channel allowed", "greet", false,
       [](Responder& r) { r.ok_bytes(Bytes(std::string("\x01\xff", 2))); },
       "window.__SHELL_INTERNALS__.runCallback(11, new Uint8Array([1,255]).buffer)"},
      {"large object, channel allowed", "greet", false,
       [&](Responder& r) { r.resolve(CallOutcome::ok_json(big_object)); },
       "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { "
       "'Shell-Channel-Id': '@ID@' } }).then((response) => "
       "window.__SHELL_INTERNALS__.runCallback(11, response)).catch(console.error)"},
      {"large object, channel not allowed", "greet", true,
       [&](Responder& r) { r.resolve(CallOutcome::ok_json(big_object)); },
       "window.__SHELL_INTERNALS__.runCallback(11, " + big_object + ")"},
      {"large object answering a fetch", std::string(kChannelFetchCommand), false, nullptr,
       "window.__SHELL_INTERNALS__.runCallback(11, " + big_object + ")"},
      {"failure, for the calling document", "greet", false, [](Responder& r) { r.fail("no"); },
       for_document("d0c", "window.__SHELL_INTERNALS__.runCallback(22, \"no\")"), "d0c"},
      {"bytes, for the calling document", "greet", true,
       [](Responder& r) { r.ok_bytes(Bytes(std::string("\x01", 1))); },
       for_document("d0c", "window.__SHELL_INTERNALS__.runCallback(11, [1])"), "d0c"},
      {"a document header that is not an id is no document", "greet", false,
       [](Responder& r) { r.fail("no"); }, "window.__SHELL_INTERNALS__.runCallback(22, \"no\")",
       "d0c'); alert(1); ('"},
  };
  // Id of the body parked by an earlier case. It lives outside the loop so that the fetch case can
  // send it back.
  std::string parked;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    command = [&](InvokeRequest&, Responder& r) { c.answer(r); };
    json m = message(c.cmd);
    m["options"] = {{"customProtocolIpcBlocked", c.blocked}};
    if (!c.document.empty()) m["options"]["headers"]["Shell-Document"] = c.document;
    // The fetch command names the parked body in a header, not in its payload.
    if (c.cmd == kChannelFetchCommand) m["options"]["headers"]["Shell-Channel-Id"] = parked;
    auto ran = post_message(m.dump());
    ASSERT_EQ(ran.size(), 1u);
    std::string expected = c.expected;
    // The id is new on each run, so it is read from the script itself. The searched text is 20
    // characters long, hence the offset to the first character of the id, which ends at the next
    // single quote. The placeholder is 4 characters.
    if (auto at = expected.find("@ID@"); at != std::string::npos) {
      const size_t id_at = ran[0].find("Shell-Channel-Id': '") + 20;
      parked = ran[0].substr(id_at, ran[0].find('\'', id_at) - id_at);
      expected.replace(at, 4, parked);
    }
    EXPECT_EQ(ran[0], expected);
  }
  // One body was parked and one fetch took it, so nothing may remain; a body that stayed would be
  // kept for a page that is finished with it.
  EXPECT_EQ(transport.channel_data->size(), 0u);
}

}  // namespace
}  // namespace quillmar::testing
