// A web view on the in-memory platform wired to the invoke transport, with a stand-in for
// dispatch that hands each call to the test (and channel fetches to the real fetch group).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/channel.h"
#include "bridge/channel_fetch.h"
#include "bridge/ipc_scheme.h"
#include "bridge/posted_message.h"
#include "commands/channel_data_queue.h"
#include "commands/command.h"
#include "commands/transport.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"
#include "tests/support/transport_window.h"

namespace quillmar::testing {

// Used both for the transport and for the header that post() writes, so its requests carry the
// matching key by default. A test of a wrong key has to change the header.
inline constexpr std::string_view kKey = "Hk7=x.Q2]rT9@z5&aB#1";

// One answer as the page received it, with the thread its callback ran on, so that a test can
// check where answers are delivered.
struct Answer {
  platform::SchemeResponse response;
  std::thread::id thread;
  std::string body() const { return std::string(response.body.view()); }
  // The marker keeps a missing header apart from one that is present but empty.
  std::string header(std::string_view name) const {
    const std::string* v = response.headers.find(name);
    return v ? *v : std::string("<absent>");
  }
};

// A request goes from send() through the simulated page to the transport, whose dispatch records
// it in calls and passes it to command. What the Responder is given comes back as an Answer.
class TransportTest : public ::testing::Test {
 protected:
  TransportTest() {
    transport.invoke_key = std::string(kKey);
    transport.loop = &sim.loop();
    transport.channel_data = std::make_shared<ChannelDataQueue>();
    fetch_group = make_channel_fetch_group(transport.channel_data);
    transport.dispatch = [this](const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
                                Responder responder) {
      // Recorded as a copy before anything else, because command receives the request by non-const
      // reference and may change it.
      calls.push_back(request);
      if (request.cmd == kChannelFetchCommand) {
        Invocation call;
        call.window = window;
        call.window_label = window->label;
        call.webview_label = window->webview_label;
        call.command = "fetch";
        call.body = request.body;
        call.headers = request.headers;
        call.responder = std::move(responder);
        ASSERT_TRUE(fetch_group->handle(call));
        return;
      }
      command(request, responder);
    };
    // The count is shared by the whole process, so only its growth during this test says anything.
    dropped_before = Responder::dropped_count();
    main = open_window("main");
  }

  // Runs before the members are destroyed, so a Responder still held in one of them is not yet
  // counted.
  ~TransportTest() override { EXPECT_EQ(Responder::dropped_count(), dropped_before); }

  std::shared_ptr<WindowEntry> open_window(const std::string& label) {
    return test_support::open_transport_window(sim, transport, label);
  }

  // The window must be open: the pointer is dereferenced unchecked.
  platform::sim::SimWindow& page(std::string_view label = "main") { return *sim.window(label); }

  // A POST the way the page's invoke script sends it.
  static platform::SchemeRequest post(std::string cmd, std::string body = "{}",
                                      std::string content_type = "application/json") {
    platform::SchemeRequest r;
    r.method = "POST";
    r.uri = "ipc://localhost/" + cmd;
    // An empty content_type leaves the header out altogether.
    if (!content_type.empty()) r.headers.add("Content-Type", content_type);
    r.headers.add("Origin", "https://game.example");
    r.headers.add("Shell-Callback", "11");
    r.headers.add("Shell-Error", "22");
    r.headers.add("Shell-Invoke-Key", std::string(kKey));
    r.body = platform::Bytes(std::move(body));
    return r;
  }

  // Sends `request` from the page and runs the main loop until it is quiet.
  std::vector<Answer> send(platform::SchemeRequest request, std::string_view label = "main") {
    // Shared with the callback, which may outlive this call if the answer comes late. Such an
    // answer is missing from the returned copy.
    auto answers = std::make_shared<std::vector<Answer>>();
    page(label).send_scheme_request(
        "ipc", std::move(request), [answers](platform::SchemeResponse r) {
          answers->push_back(Answer{std::move(r), std::this_thread::get_id()});
        });
    sim.sim_loop().run_pending();
    return *answers;
  }

  // Sends `request` and expects exactly one answer.
  Answer send_one(platform::SchemeRequest request, std::string_view label = "main") {
    auto answers = send(std::move(request), label);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
  }

  std::vector<std::string> scripts(std::string_view label = "main") {
    sim.sim_loop().run_pending();
    return page(label).scripts();
  }

  // Declared first and so destroyed last, as transport keeps a pointer to its loop.
  platform::sim::SimPlatform sim;
  Transport transport;
  std::unique_ptr<CommandGroup> fetch_group;
  std::vector<InvokeRequest> calls;
  // What the stand-in dispatch does with every call but the channel fetch.
  std::function<void(InvokeRequest&, Responder&)> command = [](InvokeRequest&, Responder& r) {
    r.ok(nullptr);
  };
  uint64_t dropped_before = 0;
  std::shared_ptr<WindowEntry> main;
};

}  // namespace quillmar::testing
