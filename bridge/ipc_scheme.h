// The `ipc` custom scheme: the primary carrier of command calls. A page POSTs a call to
// ipc://localhost/<command> with its arguments as the body and its ids and key in headers; the
// answer is the HTTP response.
#pragma once

#include <memory>

#include "commands/call.h"
#include "commands/transport.h"
#include "platform/http.h"

namespace quillmar {

struct WindowEntry;

// Reads a POST into a call, checking in a fixed order; the first failure is the message the
// page receives. Takes the request's headers and body (the body is shared, not copied).
Result<InvokeRequest> read_ipc_request(platform::SchemeRequest& request);

// Handles one request of the web view of `window`, on the main thread. Every response carries
// the CORS headers that let a page of any origin read it. A call with a wrong invoke key is
// never answered; any other request is answered exactly once, possibly later and after a
// command answered on another thread.
void handle_ipc_request(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        platform::SchemeRequest request, platform::SchemeResponder responder);

// The HTTP form of a command's answer.
platform::SchemeResponse ipc_response(CallOutcome outcome);

}  // namespace quillmar
