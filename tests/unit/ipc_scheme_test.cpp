// The `ipc` scheme on the in-memory platform: methods, the request checks in their order, the
// three answers, CORS on every response, the invoke key, answers from other threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <optional>
#include <thread>

#include "commands/worker_pool.h"

#include "transport_fixture.h"

namespace quillmar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

void expect_cors(const Answer& a) {
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(a.header("Access-Control-Expose-Headers"), "Shell-Response");
}

using IpcSchemeTest = TransportTest;

TEST_F(IpcSchemeTest, OptionsIsAnsweredEvenWhenTheWebViewIsGone) {
  page().page_closes_webview();
  platform::SchemeRequest r;
  r.method = "OPTIONS";
  r.uri = "ipc://localhost/greet";
  Answer a = send_one(r);
  EXPECT_EQ(a.response.status, 200);
  EXPECT_EQ(a.body(), "");
  EXPECT_EQ(a.header("Access-Control-Allow-Headers"), "*");
  expect_cors(a);
}

TEST_F(IpcSchemeTest, OtherMethodsAre405) {
  for (const char* method : {"GET", "PUT", "post", ""}) {
    auto r = post("greet");
    r.method = method;
    Answer a = send_one(r);
    EXPECT_EQ(a.response.status, 405) << method;
    EXPECT_EQ(a.header("Content-Type"), "text/plain");
    EXPECT_EQ(a.body(), "only POST and OPTIONS are allowed");
    EXPECT_EQ(a.header("Shell-Response"), "<absent>");
    expect_cors(a);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(IpcSchemeTest, PostToAGoneWebViewIs500) {
  page().page_closes_webview();
  Answer a = send_one(post("greet"));
  EXPECT_EQ(a.response.status, 500);
  EXPECT_EQ(a.body(), "failed to acquire webview reference");
  expect_cors(a);

  // The window entry itself released: the same answer.
  auto native = std::move(main->native);
  main.reset();
  auto answers = std::make_shared<std::vector<platform::SchemeResponse>>();
  static_cast<platform::sim::SimWindow&>(*native).send_scheme_request(
      "ipc", post("greet"), [answers](platform::SchemeResponse r) { answers->push_back(r); });
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(std::string(answers->front().body.view()), "failed to acquire webview reference");
}

struct Malformed {
  const char* what;
  std::function<void(platform::SchemeRequest&)> change;
  std::string message;
};

TEST_F(IpcSchemeTest, MalformedRequestsFailWithTheFirstProblemInOrder) {
  auto drop = [](std::string name) {
    return [name](platform::SchemeRequest& r) {
      platform::Headers kept;
      for (const auto& [n, v] : r.headers.items()) {
        if (n != name) kept.add(n, v);
      }
      r.headers = kept;
    };
  };
  auto set = [](std::string name, std::string value) {
    return [name, value](platform::SchemeRequest& r) { r.headers.set(name, value); };
  };
  const std::vector<Malformed> cases = {
      {"no bridge headers",
       [](auto& r) {
         r.headers = {};
         r.headers.add("Content-Type", "application/json");
       },
       "missing Shell-Invoke-Key header"},
      {"key but no origin",
       [](auto& r) {
         r.headers = {};
         r.headers.add("Shell-Invoke-Key", std::string(kKey));
       },
       "missing Origin header"},
      {"unparsable type before any header",
       [](auto& r) {
         r.headers = {};
         r.headers.add("Content-Type", "nonsense");
       },
       "unknown content type"},
      {"text/plain with every header", set("Content-Type", "text/plain"),
       "content type text/plain is not implemented"},
      {"json with a charset", set("Content-Type", "application/json; charset=utf-8"),
       "content type application/json;charset=utf-8 is not implemented"},
      {"bytes with a parameter", set("Content-Type", "Application/Octet-Stream;x=1"),
       "content type application/octet-stream;x=1 is not implemented"},
      {"key not text", set("Shell-Invoke-Key", "k\x7f"),
       "Shell invoke key header value must be a string"},
      {"origin missing", drop("Origin"), "missing Origin header"},
      {"origin not text", set("Origin", "https://a\x01"), "Origin header value must be a string"},
      {"origin null", set("Origin", "null"), "Origin header is not a valid URL"},
      {"origin relative", set("Origin", "/game"), "Origin header is not a valid URL"},
      {"callback missing", drop("Shell-Callback"), "missing Shell-Callback header"},
      {"callback not text", set("Shell-Callback", "7\xff"),
       "Shell callback header value must be a string"},
      {"callback -1", set("Shell-Callback", "-1"),
       "Shell callback header value must be a numeric string"},
      {"callback 2^32", set("Shell-Callback", "4294967296"),
       "Shell callback header value must be a numeric string"},
      {"callback empty", set("Shell-Callback", ""),
       "Shell callback header value must be a numeric string"},
      {"callback ++7", set("Shell-Callback", "++7"),
       "Shell callback header value must be a numeric string"},
      {"callback +", set("Shell-Callback", "+"),
       "Shell callback header value must be a numeric string"},
      {"callback spaced", set("Shell-Callback", " 7"),
       "Shell callback header value must be a numeric string"},
      {"error missing", drop("Shell-Error"), "missing Shell-Error header"},
      {"error not text", set("Shell-Error", "\x80"), "Shell error header value must be a string"},
      {"error 7x", set("Shell-Error", "7x"), "Shell error header value must be a numeric string"},
  };
  for (const auto& c : cases) {
    auto r = post("greet");
    c.change(r);
    Answer a = send_one(r);
    EXPECT_EQ(a.response.status, 500) << c.what;
    EXPECT_EQ(a.header("Content-Type"), "text/plain") << c.what;
    EXPECT_EQ(a.body(), c.message) << c.what;
    EXPECT_EQ(a.header("Shell-Response"), "<absent>") << c.what;
    expect_cors(a);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(IpcSchemeTest, BadJsonFailsWithTheReadersText) {
  Answer a = send_one(post("greet", "{\"name\": "));
  EXPECT_EQ(a.response.status, 500);
  EXPECT_THAT(a.body(), StartsWith("parse error at line 1, column 10"));

  std::string deep(200, '[');
  a = send_one(post("greet", deep + std::string(200, ']')));
  EXPECT_EQ(a.body(), "recursion limit exceeded at line 1, column 129");
  EXPECT_TRUE(calls.empty());
}

// The body as the engine streams it: read in pieces through the main loop, kept only up to the
// limit, and never passed on as complete when reading failed part-way.
TEST_F(IpcSchemeTest, StreamedBodiesAreCappedAndAReadErrorFailsTheCall) {
  sim.request_body_limit = 6;  // the real limit is 256 MiB; the rule is the same
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::optional<std::string> read_error;
    std::string failure;  // empty: the call goes through with the whole body
  };
  const std::vector<Case> cases = {
      {"three pieces", {"ab", "", "cd"}, std::nullopt, ""},
      {"exactly the limit", {"abc", "def"}, std::nullopt, ""},
      {"one byte over the limit",
       {"abc", "def", "g"},
       std::nullopt,
       "request body is larger than 256 MiB"},
      {"over the limit, then an error",
       {"abcdefg"},
       "Connection reset by peer",
       "request body is larger than 256 MiB"},
      {"cut short",
       {"ab", "cd"},
       "Connection reset by peer",
       "failed to read the request body: Connection reset by peer"},
      {"nothing read", {}, "Stream is closed", "failed to read the request body: Stream is closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    size_t expected_size = 0;
    for (const auto& piece : c.pieces) expected_size += piece.size();
    auto head = post("echo", "", "application/octet-stream");
    auto answers = std::make_shared<std::vector<Answer>>();
    page().stream_scheme_request("ipc", head, c.pieces, c.read_error,
                                 [answers](platform::SchemeResponse r) {
                                   answers->push_back(Answer{std::move(r), {}});
                                 });
    // Nothing reaches the core while the body is still coming in.
    EXPECT_TRUE(calls.empty());
    sim.sim_loop().run_pending();
    ASSERT_EQ(answers->size(), 1u);
    const Answer& a = answers->front();
    if (c.failure.empty()) {
      EXPECT_EQ(a.response.status, 200);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(std::get<Bytes>(calls.front().body).size(), expected_size);
    } else {
      EXPECT_EQ(a.response.status, 500);
      EXPECT_EQ(a.header("Content-Type"), "text/plain");
      EXPECT_EQ(a.body(), c.failure);
      expect_cors(a);
      EXPECT_TRUE(calls.empty());
    }
  }
}

struct Accepted {
  const char* what;
  std::function<void(platform::SchemeRequest&)> change;
  std::function<void(const InvokeRequest&)> check;
};

TEST_F(IpcSchemeTest, WellFormedRequestsReachDispatchAsCalls) {
  const std::vector<Accepted> cases = {
      {"command decoded", [](auto& r) { r.uri = "ipc://localhost/plugin%3Awindow%7Ccenter"; },
       [](const InvokeRequest& c) { EXPECT_EQ(c.cmd, "plugin:window|center"); }},
      {"bad UTF-8 in the command", [](auto& r) { r.uri = "ipc://localhost/a%FFb"; },
       [](const InvokeRequest& c) {
         EXPECT_EQ(c.cmd,
                   "a\xEF\xBF\xBD"
                   "b");
       }},
      {"ids, origin and key",
       [](auto& r) {
         r.headers.set("Shell-Callback", "+7");
         r.headers.set("Shell-Error", "4294967295");
       },
       [](const InvokeRequest& c) {
         EXPECT_EQ(c.callback, 7u);
         EXPECT_EQ(c.error, 4294967295u);
         EXPECT_EQ(c.url.href(), "https://game.example/");
         EXPECT_EQ(c.invoke_key, kKey);
         ASSERT_NE(c.headers.find("shell-callback"), nullptr);
       }},
      {"no content type means bytes",
       [](auto& r) {
         r.headers = post("x", "", "").headers;
         r.body = platform::Bytes(std::string("\x01\x02", 2));
       },
       [](const InvokeRequest& c) {
         ASSERT_TRUE(std::holds_alternative<Bytes>(c.body));
         EXPECT_EQ(std::get<Bytes>(c.body).view(), std::string_view("\x01\x02", 2));
       }},
      {"content type that is not text means bytes",
       [](auto& r) { r.headers.set("Content-Type", "application/json\x01"); },
       [](const InvokeRequest& c) { EXPECT_TRUE(std::holds_alternative<Bytes>(c.body)); }},
      {"empty JSON body is an empty object", [](auto& r) { r.body = {}; },
       [](const InvokeRequest& c) {
         EXPECT_EQ(std::get<nlohmann::json>(c.body), nlohmann::json::object());
       }},
      {"JSON body",
       [](auto& r) {
         r.body = platform::Bytes(std::string("{\"label\":\"main\",\"value\":false}"));
       },
       [](const InvokeRequest& c) {
         EXPECT_EQ(std::get<nlohmann::json>(c.body),
                   (nlohmann::json{{"label", "main"}, {"value", false}}));
       }},
      {"media type case ignored",
       [](auto& r) { r.headers.set("Content-Type", "Application/JSON"); },
       [](const InvokeRequest& c) { EXPECT_TRUE(std::holds_alternative<nlohmann::json>(c.body)); }},
  };
  for (const auto& c : cases) {
    calls.clear();
    auto r = post("greet");
    c.change(r);
    Answer a = send_one(r);
    EXPECT_EQ(a.response.status, 200) << c.what << ": " << a.body();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    SCOPED_TRACE(c.what);
    c.check(calls.front());
  }
}

TEST_F(IpcSchemeTest, TheThreeAnswers) {
  struct Case {
    std::function<void(Responder&)> answer;
    std::string type, shell_response, body;
  };
  const std::vector<Case> cases = {
      {[](Responder& r) {
         r.ok(nlohmann::json{{"a", 1}});
       },
       "application/json", "ok", "{\"a\":1}"},
      {[](Responder& r) { r.ok_bytes(Bytes(std::string("\0\1", 2))); }, "application/octet-stream",
       "ok", std::string("\0\1", 2)},
      {[](Responder& r) { r.fail("Command greet not found"); }, "application/json", "error",
       "\"Command greet not found\""},
  };
  for (const auto& c : cases) {
    command = [&](InvokeRequest&, Responder& r) { c.answer(r); };
    Answer a = send_one(post("greet"));
    EXPECT_EQ(a.response.status, 200);
    EXPECT_EQ(a.header("Content-Type"), c.type);
    EXPECT_EQ(a.header("Shell-Response"), c.shell_response);
    EXPECT_EQ(a.body(), c.body);
    expect_cors(a);
  }
}

TEST_F(IpcSchemeTest, ByteBodiesTravelWithoutCopies) {
  std::string payload(1 << 20, 'q');
  auto r = post("echo", payload, "application/octet-stream");
  const char* sent = r.body.data();
  const char* received = nullptr;
  command = [&](InvokeRequest& call, Responder& responder) {
    received = std::get<Bytes>(call.body).data();
    responder.ok_bytes(std::get<Bytes>(call.body));
  };
  Answer a = send_one(r);
  EXPECT_EQ(received, sent);
  EXPECT_EQ(a.response.body.data(), sent);
}

TEST_F(IpcSchemeTest, AWrongKeyIsNeverAnsweredAndRunsNothing) {
  for (std::string key :
       {"Hk7=x.Q2]rT9@z5&aB#2", "", "Hk7=x.Q2]rT9@z5&aB#1x", "Hk7=x.Q2]rT9@z5&aB#"}) {
    auto r = post("greet");
    r.headers.set("Shell-Invoke-Key", key);
    ::testing::internal::CaptureStderr();
    auto answers = send(r);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_THAT(err, HasSubstr("wrong invoke key"));
    EXPECT_THAT(err, ::testing::Not(HasSubstr(std::string(kKey))));
  }
  EXPECT_TRUE(calls.empty());
}

// The core decides from the head alone: only a call that passes every header check and carries
// the right key has its body read; every other request is settled without reading a byte of it.
TEST_F(IpcSchemeTest, OnlyACallWithTheRightKeyHasItsBodyRead) {
  struct Case {
    const char* what;
    std::function<void(platform::SchemeRequest&)> change;
    std::optional<std::string> answer;  // absent: never answered
    bool read;
  };
  const std::vector<Case> cases = {
      {"wrong key", [](auto& r) { r.headers.set("Shell-Invoke-Key", "Hk7=x.Q2]rT9@z5&aB#2"); },
       std::nullopt, false},
      {"no key",
       [](auto& r) {
         platform::Headers kept;
         for (const auto& [n, v] : r.headers.items()) {
           if (n != "Shell-Invoke-Key") kept.add(n, v);
         }
         r.headers = kept;
       },
       "missing Shell-Invoke-Key header", false},
      {"wrong key and no origin",
       [](auto& r) {
         r.headers = {};
         r.headers.add("Shell-Invoke-Key", "wrong");
       },
       "missing Origin header", false},
      {"GET", [](auto& r) { r.method = "GET"; }, "only POST and OPTIONS are allowed", false},
      {"right key", [](auto&) {}, "null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    page().body_bytes_read = 0;
    auto head = post("echo", "", "application/octet-stream");
    c.change(head);
    auto answers = std::make_shared<std::vector<Answer>>();
    ::testing::internal::CaptureStderr();
    page().stream_scheme_request("ipc", head, {"abc", "def"}, std::nullopt,
                                 [answers](platform::SchemeResponse r) {
                                   answers->push_back(Answer{std::move(r), {}});
                                 });
    // Settled at once from the head: no piece is waiting to be read.
    if (!c.read) {
      EXPECT_EQ(sim.sim_loop().pending_tasks(), 0u);
    }
    sim.sim_loop().run_pending();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(page().body_bytes_read, c.read ? 6u : 0u);
    if (c.answer) {
      ASSERT_EQ(answers->size(), 1u);
      EXPECT_EQ(answers->front().body(), *c.answer);
      EXPECT_TRUE(err.empty()) << err;
    } else {
      EXPECT_TRUE(answers->empty());
      EXPECT_EQ(err, "quillmar: dropped a call that came with a wrong invoke key\n");
    }
    EXPECT_EQ(calls.size(), c.read ? 1u : 0u);
  }
  EXPECT_EQ(transport.body_budget->in_use(), 0u);
}

// Every web view's bodies count against one budget, from the first piece read until the call is
// dispatched or refused; the body that would go over it is refused and keeps nothing.
TEST_F(IpcSchemeTest, BodiesInFlightTogetherShareOneBudget) {
  transport.body_budget = std::make_shared<platform::BodyBudget>(10);  // the real one: 256 MiB
  auto other = open_window("other");
  auto answers = std::make_shared<std::map<std::string, Answer>>();
  auto stream = [&](std::string_view label, std::vector<std::string> pieces) {
    auto head = post("echo", "", "application/octet-stream");
    page(label).stream_scheme_request(
        "ipc", head, std::move(pieces), std::nullopt,
        [answers, label = std::string(label)](platform::SchemeResponse r) {
          (*answers)[label] = Answer{std::move(r), {}};
        });
  };
  // Read a piece per turn, in turns: main 4, other 4, main 4 more (12 > 10).
  stream("main", {"aaaa", "aaaa"});
  stream("other", {"bbbb"});
  sim.sim_loop().run_pending();
  ASSERT_EQ(answers->size(), 2u);
  EXPECT_EQ(answers->at("main").response.status, 500);
  EXPECT_EQ(answers->at("main").body(),
            "request bodies in flight are larger than 256 MiB together");
  expect_cors(answers->at("main"));
  EXPECT_EQ(answers->at("other").response.status, 200);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<Bytes>(calls.front().body).view(), "bbbb");
  EXPECT_EQ(transport.body_budget->in_use(), 0u);

  // Alone, the same body fits; a body handed over whole is charged the same way.
  answers->clear();
  stream("main", {"aaaa", "aaaa"});
  sim.sim_loop().run_pending();
  EXPECT_EQ(answers->at("main").response.status, 200);
  EXPECT_EQ(send_one(post("echo", "12345678901", "application/octet-stream")).body(),
            "request bodies in flight are larger than 256 MiB together");
  EXPECT_EQ(send_one(post("echo", "1234567890", "application/octet-stream")).response.status, 200);
  EXPECT_EQ(transport.body_budget->in_use(), 0u);
}

// A large JSON body is parsed on a worker, and its call goes on from the main thread; a small
// one takes no extra trip.
TEST_F(IpcSchemeTest, LargeJsonIsParsedOnAWorkerAndStillAnswered) {
  WorkerPool workers(1);
  transport.parse_workers = &workers;
  std::promise<void> open_gate;
  workers.spawn([gate = open_gate.get_future().share()] { gate.wait(); });  // holds the worker

  const std::string text(kJsonParsedOnWorkersAbove, 'x');
  const std::string large = "{\"text\":\"" + text + "\"}";
  const std::string bad = "{\"text\":\"" + text + "\"";
  command = [](InvokeRequest& call, Responder& r) {
    r.ok(std::get<nlohmann::json>(call.body)["text"].get<std::string>().size());
  };
  auto answers = std::make_shared<std::map<std::string, Answer>>();
  auto record = [answers](std::string name) {
    return [answers, name](platform::SchemeResponse r) {
      (*answers)[name] = Answer{std::move(r), std::this_thread::get_id()};
    };
  };
  page().send_scheme_request("ipc", post("count", large), record("large"));
  page().send_scheme_request("ipc", post("count", bad), record("bad"));
  auto other = open_window("other");
  page("other").send_scheme_request("ipc", post("count", large), record("window gone"));
  page("other").page_closes_webview();
  page().send_scheme_request("ipc", post("count", "{\"text\":\"abc\"}"), record("small"));
  // While the worker is held, only the small call has got through, at once.
  sim.sim_loop().run_pending();
  EXPECT_EQ(answers->size(), 1u);
  EXPECT_EQ(answers->at("small").body(), "3");
  EXPECT_EQ(calls.size(), 1u);

  open_gate.set_value();
  workers.join();  // every parse done; their calls wait on the main thread
  sim.sim_loop().run_pending();
  EXPECT_EQ(answers->size(), 3u);
  EXPECT_EQ(answers->at("large").response.status, 200);
  EXPECT_EQ(answers->at("large").body(), std::to_string(text.size()));
  EXPECT_EQ(answers->at("large").thread, std::this_thread::get_id());
  EXPECT_EQ(answers->at("bad").response.status, 500);
  EXPECT_THAT(answers->at("bad").body(), StartsWith("parse error at line 1"));
  EXPECT_EQ(answers->count("window gone"), 0u);  // its window went meanwhile: no answer
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(transport.body_budget->in_use(), 0u);
}

TEST_F(IpcSchemeTest, AnswersFromWorkerThreadsReachTheMainThread) {
  std::vector<std::thread> workers;
  command = [&](InvokeRequest& call, Responder& responder) {
    workers.emplace_back([r = std::move(responder), n = call.callback]() mutable { r.ok(n); });
  };
  auto answers = std::make_shared<std::vector<Answer>>();
  for (int i = 0; i < 8; ++i) {
    auto r = post("slow");
    r.headers.set("Shell-Callback", std::to_string(i));
    page().send_scheme_request("ipc", r, [answers](platform::SchemeResponse resp) {
      answers->push_back(Answer{std::move(resp), std::this_thread::get_id()});
    });
  }
  ASSERT_TRUE(sim.sim_loop().run_until([&] { return answers->size() == 8; }));
  for (auto& w : workers) w.join();
  sim.sim_loop().run_pending();
  EXPECT_EQ(answers->size(), 8u);
  std::set<std::string> bodies;
  for (const auto& a : *answers) {
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    bodies.insert(a.body());
  }
  EXPECT_EQ(bodies.size(), 8u);
}

TEST_F(IpcSchemeTest, AnAnswerForAWindowThatIsGoneIsDroppedQuietly) {
  Responder kept;
  command = [&](InvokeRequest&, Responder& r) { kept = std::move(r); };
  int answered = 0;
  page().send_scheme_request("ipc", post("slow"), [&](platform::SchemeResponse) { ++answered; });
  sim.sim_loop().run_pending();
  ASSERT_TRUE(kept.pending());
  auto native = std::move(main->native);
  main.reset();
  kept.ok(1);
  sim.sim_loop().run_pending();
  EXPECT_EQ(answered, 0);
}

TEST_F(IpcSchemeTest, AnAnswerGivenAtOnceDoesNotOvertakeQueuedWork) {
  auto answers = std::make_shared<std::vector<std::string>>();
  auto record = [answers](platform::SchemeResponse r) { answers->emplace_back(r.body.view()); };
  // Nothing queued: a command answering on the main thread is answered without a loop trip.
  page().send_scheme_request("ipc", post("greet"), record);
  EXPECT_EQ(answers->size(), 1u);
  // Work queued before the answer runs first.
  sim.loop().post([answers] { answers->emplace_back("queued"); });
  page().send_scheme_request("ipc", post("greet"), record);
  EXPECT_EQ(answers->size(), 1u);
  sim.sim_loop().run_pending();
  EXPECT_EQ(*answers, (std::vector<std::string>{"null", "queued", "null"}));
}

}  // namespace
}  // namespace quillmar::testing
