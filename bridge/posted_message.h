// The message carrier: a page that cannot use the `ipc` scheme posts its call as JSON text
// through the web view's message channel, and the answer comes back as a script run in the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/transport.h"
#include "platform/http.h"

namespace quillmar {

struct WindowEntry;

struct FallbackMessage {
  std::string cmd;
  uint32_t callback = 0;
  uint32_t error = 0;
  nlohmann::json payload;
  platform::Headers headers;                 // options.headers
  bool custom_protocol_ipc_blocked = false;  // options.customProtocolIpcBlocked
  std::string invoke_key;                    // __SHELL_INVOKE_KEY__
};

// Parses the posted text; the error text is what the page's console shows.
Result<FallbackMessage> parse_fallback_message(std::string_view text);

// Handles one posted message of the web view of `window`, on the main thread. Ignored when the
// web view is gone or `document_url` does not parse; a text that is not a valid message makes
// the page log the reason with console.error; a call with a wrong invoke key gets no answer.
void handle_posted_message(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                           std::string_view text, std::string_view document_url);

}  // namespace quillmar
