// Channels on the in-memory platform: references, inline and parked messages, the fetch
// command, the end message, senders on several threads, and parked data of gone web views.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <set>
#include <thread>

#include "bridge/page_delivery.h"
#include "transport_fixture.h"

namespace quillmar::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

std::string run(uint32_t id, const std::string& value) {
  return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}
std::string fetch(uint32_t id, uint32_t data_id, uint64_t index) {
  return "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { "
         "'Shell-Channel-Id': '" +
         std::to_string(data_id) + "' } }).then((response) => " +
         run(id, "{ message: response, index: " + std::to_string(index) + " }") +
         ").catch(console.error)";
}

// The data id a fetch script asks for.
uint32_t parked_id(const std::string& script) {
  static const std::regex id(R"('Shell-Channel-Id': '(\d+)')");
  std::smatch m;
  if (!std::regex_search(script, m, id)) {
    ADD_FAILURE() << "not a fetch script: " << script;
    return 0;
  }
  return static_cast<uint32_t>(std::stoul(m[1]));
}

class ChannelTest : public TransportTest {
 protected:
  ChannelTarget target(const std::shared_ptr<WindowEntry>& window) {
    return ChannelTarget{transport.loop, transport.channel_data, window, window->webview_label};
  }
  Channel channel(uint32_t id = 7) { return Channel(target(main), id); }

  // Fetches a parked body the way the page's fetch script does.
  Answer fetch_data(std::string id_header, std::string_view label = "main") {
    auto r = post(std::string("plugin%3A__SHELL_CHANNEL__%7Cfetch"), "null");
    if (!id_header.empty()) r.headers.add("Shell-Channel-Id", id_header);
    return send_one(r, label);
  }
};

TEST_F(ChannelTest, ReferencesBindOnlyInTheirOneForm) {
  struct Case {
    json value;
    std::string error;  // empty: binds to id 42
  };
  const std::vector<Case> cases = {
      {"__CHANNEL__:42", ""},
      {"__CHANNEL__:+42", ""},
      {"__CHANNEL__:abc",
       "invalid channel value `__CHANNEL__:abc`, expected a string in the `__CHANNEL__:ID` format"},
      {"__CHANNEL__:",
       "invalid channel value `__CHANNEL__:`, expected a string in the `__CHANNEL__:ID` format"},
      {"__CHANNEL__:4294967296",
       "invalid channel value `__CHANNEL__:4294967296`, expected a string in the `__CHANNEL__:ID` "
       "format"},
      {"__CHANNEL__:-1",
       "invalid channel value `__CHANNEL__:-1`, expected a string in the `__CHANNEL__:ID` format"},
      {"__channel__:42",
       "invalid channel value `__channel__:42`, expected a string in the `__CHANNEL__:ID` format"},
      {42, "invalid type: integer `42`, expected a string"},
      {nullptr, "invalid type: null, expected a string"},
      {json::object(), "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    auto bound = Channel::bind(target(main), c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(bound) << c.value;
      EXPECT_EQ(bound->id(), 42u);
    } else {
      ASSERT_FALSE(bound) << c.value;
      EXPECT_EQ(bound.message(), c.error);
    }
  }
  sim.sim_loop().run_pending();
  page().clear_scripts();
}

TEST_F(ChannelTest, ThreeSmallMessagesThenTheEnd) {
  {
    Channel c = channel();
    Channel copy = c;  // one stream, whichever handle sends
    ASSERT_TRUE(c.send(1));
    ASSERT_TRUE(copy.send("two"));
    ASSERT_TRUE(c.send(json{{"three", 3}}));
  }
  EXPECT_THAT(scripts(), ElementsAre(run(7, "{ message: 1, index: 0 }"),
                                     run(7, "{ message: \"two\", index: 1 }"),
                                     run(7, "{ message: {\"three\":3}, index: 2 }"),
                                     run(7, "{ end: true, index: 3 }")));
}

TEST_F(ChannelTest, InlineLimitsAndParking) {
  struct Case {
    const char* what;
    MessageBody body;
    bool parked;
  };
  auto json_of_size = [](size_t n) { return JsonText{"\"" + std::string(n - 2, 'j') + "\""}; };
  const std::vector<Case> cases = {
      {"8191 JSON bytes", json_of_size(8191), false},
      {"8192 JSON bytes", json_of_size(8192), true},
      {"1023 bytes", Bytes(std::string(1023, '\x07')), false},
      {"1024 bytes", Bytes(std::string(1024, '\x07')), true},
      {"no bytes", Bytes(), false},
  };
  Channel c = channel();
  uint64_t index = 0;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    page().clear_scripts();
    size_t before = transport.channel_data->size();
    if (auto* j = std::get_if<JsonText>(&tc.body)) {
      ASSERT_TRUE(c.send_json(j->text));
    } else {
      ASSERT_TRUE(c.send_bytes(std::get<Bytes>(tc.body)));
    }
    auto ran = scripts();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(transport.channel_data->size(), before + (tc.parked ? 1 : 0));
    if (tc.parked) {
      EXPECT_EQ(ran[0], fetch(7, parked_id(ran[0]), index));
    } else if (auto* j = std::get_if<JsonText>(&tc.body)) {
      EXPECT_EQ(ran[0],
                run(7, "{ message: " + j->text + ", index: " + std::to_string(index) + " }"));
    } else {
      std::string array = "[";
      for (size_t i = 0; i < std::get<Bytes>(tc.body).size(); ++i) array += i ? ",7" : "7";
      EXPECT_EQ(ran[0], run(7, "{ message: new Uint8Array(" + array +
                                   "]).buffer, index: " + std::to_string(index) + " }"));
    }
    ++index;
  }
}

TEST_F(ChannelTest, AParkedBodyIsFetchedOnceAndBytesAreNotCopied) {
  std::string big = json{{"data", std::string(10000, 'd')}}.dump();
  Bytes blob(std::string(4096, 'b'));
  {
    Channel c = channel();
    ASSERT_TRUE(c.send_json(big));
    ASSERT_TRUE(c.send_bytes(blob));
  }
  auto ran = scripts();
  ASSERT_EQ(ran.size(), 3u);
  const std::string json_id = std::to_string(parked_id(ran[0]));
  const std::string bytes_id = std::to_string(parked_id(ran[1]));
  EXPECT_EQ(ran[0], fetch(7, parked_id(ran[0]), 0));
  EXPECT_EQ(ran[1], fetch(7, parked_id(ran[1]), 1));

  Answer json_answer = fetch_data(json_id);
  EXPECT_EQ(json_answer.header("Shell-Response"), "ok");
  EXPECT_EQ(json_answer.header("Content-Type"), "application/json");
  EXPECT_EQ(json_answer.body(), big);

  Answer bytes_answer = fetch_data("+" + bytes_id);
  EXPECT_EQ(bytes_answer.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes_answer.response.body.data(), blob.data());

  Answer again = fetch_data(json_id);
  EXPECT_EQ(again.header("Shell-Response"), "error");
  EXPECT_EQ(again.body(), "\"data not found\"");
  EXPECT_EQ(transport.channel_data->size(), 0u);
}

TEST_F(ChannelTest, FetchWithoutAUsableIdHeader) {
  for (std::string header : std::vector<std::string>{"", "abc", "-1", "4294967296", "1\x01"}) {
    Answer a = fetch_data(header);
    EXPECT_EQ(a.header("Shell-Response"), "error");
    EXPECT_EQ(a.body(), "\"missing channel id header\"") << header;
  }
}

TEST_F(ChannelTest, OnlyTheWebViewABodyWasSentToMayFetchIt) {
  auto other = open_window("other");
  ASSERT_TRUE(channel().send_bytes(Bytes(std::string(2048, 'x'))));
  const std::string id = std::to_string(parked_id(scripts().front()));
  EXPECT_EQ(fetch_data(id, "other").body(), "\"data not found\"");
  EXPECT_EQ(fetch_data(id, "main").header("Shell-Response"), "ok");
}

TEST_F(ChannelTest, ParkedBodiesGoWithTheirWebView) {
  auto other = open_window("other");
  ASSERT_TRUE(channel().send_bytes(Bytes(std::string(2048, 'x'))));
  ASSERT_TRUE(Channel(target(other), 3).send_bytes(Bytes(std::string(2048, 'y'))));
  sim.sim_loop().run_pending();
  EXPECT_EQ(transport.channel_data->size(), 2u);
  transport.channel_data->discard("main");
  EXPECT_EQ(transport.channel_data->size(), 1u);

  // A web view that cannot run the fetch script will never fetch: its body is dropped at once.
  page("other").script_failure = "refused";
  ASSERT_TRUE(Channel(target(other), 3).send_bytes(Bytes(std::string(2048, 'z'))));
  sim.sim_loop().run_pending();
  EXPECT_EQ(transport.channel_data->size(), 1u);
}

// A page learns a data id only from the fetch script meant for it: ids are random, not a count
// that another page could follow.
TEST(ChannelDataQueueTest, IdsAreRandomAndRedrawnWhileTaken) {
  std::deque<Result<uint32_t>> draws = {5u, 5u, 9u, make_error("no entropy")};
  ChannelDataQueue queue([&draws]() -> Result<uint32_t> {
    auto next = draws.front();
    draws.pop_front();
    return next;
  });
  EXPECT_EQ(queue.park("main", "", JsonText{"1"}).value(), 5u);
  EXPECT_EQ(queue.park("main", "", JsonText{"2"}).value(), 9u);  // 5 is taken: drawn again
  auto failed = queue.park("main", "", JsonText{"3"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.message(), "failed to draw a channel data id: no entropy");
  EXPECT_EQ(queue.size(), 2u);

  ChannelDataQueue system_random;
  std::set<uint32_t> ids;
  for (int i = 0; i < 4; ++i) ids.insert(system_random.park("main", "", JsonText{"x"}).value());
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_NE(ids, (std::set<uint32_t>{0, 1, 2, 3}));
}

// What a channel sends for a document reaches only that document: every script is behind the
// document test, and a body parked for it can be fetched only with its document's header.
TEST_F(ChannelTest, MessagesAreTiedToTheCallingDocument) {
  ChannelTarget tied = target(main);
  tied.document = "d0c";
  {
    Channel c(tied, 7);
    ASSERT_TRUE(c.send(1));
    ASSERT_TRUE(c.send_bytes(Bytes(std::string(2048, 'x'))));
  }
  auto ran = scripts();
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[0], for_document("d0c", run(7, "{ message: 1, index: 0 }")));
  const uint32_t id = parked_id(ran[1]);
  EXPECT_EQ(ran[1], for_document("d0c", fetch(7, id, 1)));
  EXPECT_EQ(ran[2], for_document("d0c", run(7, "{ end: true, index: 2 }")));

  auto fetch_from = [&](std::string document) {
    auto r = post(std::string("plugin%3A__SHELL_CHANNEL__%7Cfetch"), "null");
    r.headers.add("Shell-Channel-Id", std::to_string(id));
    if (!document.empty()) r.headers.add("Shell-Document", document);
    return send_one(r);
  };
  EXPECT_EQ(fetch_from("").body(), "\"data not found\"");
  EXPECT_EQ(fetch_from("n3w").body(), "\"data not found\"");
  EXPECT_EQ(fetch_from("d0c").header("Shell-Response"), "ok");
}

TEST_F(ChannelTest, SendingToAGoneWindowFails) {
  Channel c = channel();
  auto native = std::move(main->native);
  main.reset();
  auto sent = c.send_bytes(Bytes(std::string(4096, 'x')));
  EXPECT_FALSE(sent);
  EXPECT_EQ(transport.channel_data->size(), 0u);
}

TEST_F(ChannelTest, SendersOnManyThreadsGetDistinctIndicesAndOneEnd) {
  constexpr int kThreads = 4, kEach = 100;
  {
    Channel c = channel();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([c, t]() mutable {
        for (int i = 0; i < kEach; ++i) (void)c.send(t * 1000 + i);
      });
    }
    for (auto& th : threads) th.join();
  }
  auto ran = scripts();
  ASSERT_EQ(ran.size(), size_t(kThreads * kEach + 1));
  std::set<int> indices;
  std::regex message(R"(\{ message: \d+, index: (\d+) \})");
  for (size_t i = 0; i + 1 < ran.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(ran[i], m, message)) << ran[i];
    indices.insert(std::stoi(m[1]));
  }
  EXPECT_EQ(indices.size(), size_t(kThreads * kEach));
  EXPECT_EQ(*indices.rbegin(), kThreads * kEach - 1);
  EXPECT_EQ(ran.back(), run(7, "{ end: true, index: 400 }"));
}

}  // namespace
}  // namespace quillmar::testing
