// Calls posted with a reply: where the engine answers a posted message through the promise its
// postMessage returns, a call whose arguments are JSON travels as the message carrier's text and
// its answer comes back as that reply, with no script run in the page. The checks, the answers
// and the refusals are those of the `ipc` scheme.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands/transport.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;

// The text of a reply: "<id>:j<JSON text>" hands page callback <id> the parsed value,
// "<id>:t<text>" the text itself. An empty reply says the answer went another way (an answer in
// bytes goes to the callback as a channel message does).
std::string posted_call_reply(uint32_t id, char kind, std::string_view body);

// Handles one call of the web view of `window`, posted by the document at `document_url`, on
// the main thread, answering through `reply` on the main thread. As on the scheme, a document
// whose address names no origin is refused, and a call with a wrong invoke key is dropped (its
// reply released unanswered); so is a text that is no call of the bridge's, and any call once
// the web view is gone.
void handle_posted_call(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        std::string_view text, std::string_view document_url,
                        platform::MessageReply reply);

}  // namespace quillmar
