// Calls posted with a reply: where the engine answers a posted message through the promise its
// postMessage returns, a call whose arguments are JSON travels as one text and its answer comes
// back as that reply, with no script run in the page. The checks, the answers and the refusals
// are those of the `ipc` scheme.
//
// The text, made by the page's bridge:
//   <callback> <error> <command, percent-encoded> <invoke key>\n
//   <calling document>\n
//   <the caller's own headers as a JSON object, or nothing>\n
//   <the arguments' JSON text, or nothing for none>
// The first line holds what the scheme carries in its address and headers, read the same way;
// only the arguments (and headers a caller adds, which few do) are JSON to parse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "commands/transport.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;

// A posted call read, but for its arguments: `call` without url and body, and the arguments'
// JSON text within the posted text.
struct PostedCall {
  InvokeRequest call;
  std::string_view arguments;
};

// Reads a posted call's text; fails for a text the bridge does not make.
Result<PostedCall> read_posted_call(std::string_view text);

// The text of a reply: "<id>:j<JSON text>" hands page callback <id> the parsed value,
// "<id>:t<text>" the text itself. An empty reply says the answer went another way (an answer in
// bytes goes to the callback as a channel message does).
std::string posted_call_reply(uint32_t id, char kind, std::string_view body);

// Handles one call of the web view of `window`, posted by a document of `origin` (as the scheme's
// Origin header names it), on the main thread, answering through `reply` on the main thread. As on
// the scheme, a document whose origin is opaque ("null") is refused, a call with a wrong invoke key
// is dropped (its reply released unanswered) and arguments that do not parse are refused with the
// parser's words; a text the bridge does not make is dropped, and so is any call once the web view
// is gone.
void handle_posted_call(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        std::string_view text, std::string_view origin,
                        platform::MessageReply reply);

}  // namespace quillmar
