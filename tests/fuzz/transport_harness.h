// One web view on the in-memory platform wired to the transport, for the fuzz targets. Its
// stand-in dispatch answers every call at once, in a way picked from the call itself, so that
// every kind of answer is built.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "bridge/channel.h"
#include "bridge/channel_fetch.h"
#include "bridge/ipc_scheme.h"
#include "bridge/posted_message.h"
#include "commands/channel_data_queue.h"
#include "commands/command.h"
#include "commands/transport.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"
#include "support/json_reader.h"
#include "tests/support/transport_window.h"

namespace quillmar::fuzz {

inline void require(bool holds) {
  if (!holds) std::abort();
}

inline constexpr const char* kKey = "Hk7=x.Q2]rT9@z5&aB#1";

// An input of the form "<first line>\n<text>", in whose text $KEY stands for the process key.
struct LineAndText {
  std::string line;
  std::string text;
};

inline LineAndText line_and_text(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t eol = input.find('\n');
  LineAndText out;
  out.line = std::string(input.substr(0, eol));
  if (eol != std::string_view::npos) out.text = std::string(input.substr(eol + 1));
  for (size_t at = out.text.find("$KEY"); at != std::string::npos; at = out.text.find("$KEY", at)) {
    out.text.replace(at, 4, kKey);
  }
  return out;
}

struct Harness {
  platform::sim::SimPlatform sim;
  Transport transport;
  std::shared_ptr<WindowEntry> entry;
  std::unique_ptr<CommandGroup> fetch_group;
  int dispatched = 0;

  Harness() {
    transport.invoke_key = kKey;
    transport.loop = &sim.loop();
    transport.channel_data = std::make_shared<ChannelDataQueue>();
    fetch_group = make_channel_fetch_group(transport.channel_data);
    transport.dispatch = [this](const std::shared_ptr<WindowEntry>& window, InvokeRequest call,
                                Responder responder) {
      ++dispatched;
      if (call.cmd == kChannelFetchCommand) {
        Invocation fetch;
        fetch.window = window;
        fetch.webview_label = window->webview_label;
        fetch.command = "fetch";
        fetch.headers = std::move(call.headers);
        fetch.responder = std::move(responder);
        require(fetch_group->handle(fetch));
        return;
      }
      answer(call, responder);
    };
    entry = test_support::open_transport_window(sim, transport, "main");
  }

  platform::sim::SimWindow& page() { return *sim.window("main"); }

  // Runs `send` and what it left for the main loop; whether that dispatched a call.
  template <typename Send>
  bool dispatches(Send&& send) {
    const int before = dispatched;
    send();
    sim.sim_loop().run_pending();
    return dispatched != before;
  }

  static void answer(const InvokeRequest& call, Responder& responder) {
    if (const auto* bytes = std::get_if<Bytes>(&call.body)) {
      responder.ok_bytes(*bytes);
      return;
    }
    const auto& value = std::get<nlohmann::json>(call.body);
    switch (call.cmd.size() % 4) {
      case 0:
        responder.resolve(CallOutcome::ok_json(write_json(value)));
        break;
      case 1:
        responder.resolve(CallOutcome::failure(value));
        break;
      case 2:
        responder.ok_bytes(Bytes(write_json(value)));
        break;
      default:
        responder.fail(call.cmd);
        break;
    }
  }
};

}  // namespace quillmar::fuzz
