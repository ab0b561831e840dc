// A web view on the in-memory platform whose scheme requests and posted messages reach the
// transport, wired as the application wires its windows. Shared by the unit tests, the fuzz
// targets and the benchmarks; `transport` must outlive the window.
#pragma once

#include <memory>
#include <string>

#include "bridge/ipc_scheme.h"
#include "bridge/posted_call.h"
#include "bridge/posted_message.h"
#include "commands/transport.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"

namespace quillmar::test_support {

inline std::shared_ptr<WindowEntry> open_transport_window(platform::sim::SimPlatform& sim,
                                                          const Transport& transport,
                                                          const std::string& label) {
  auto entry = std::make_shared<WindowEntry>();
  entry->label = label;
  entry->webview_label = label;
  std::weak_ptr<WindowEntry> weak = entry;
  platform::WebViewHandlers handlers;
  handlers.on_scheme_request = [&transport, weak](std::string_view, platform::SchemeRequest head,
                                                  platform::SchemeResponder responder) {
    return handle_ipc_request(transport, weak, std::move(head), std::move(responder));
  };
  handlers.on_message = [&transport, weak](std::string text, std::string url) {
    handle_posted_message(transport, weak, text, url);
  };
  handlers.on_call = [&transport, weak](std::string text, std::string url,
                                        platform::MessageReply reply) {
    handle_posted_call(transport, weak, text, url, std::move(reply));
  };
  platform::WindowSpec window;
  window.label = label;
  platform::WebViewSpec webview;
  webview.label = label;
  entry->native = sim.create_window(window, webview, std::move(handlers)).value();
  return entry;
}

}  // namespace quillmar::test_support
