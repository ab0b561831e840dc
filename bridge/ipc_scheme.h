// The `ipc` custom scheme: the primary carrier of command calls. A page POSTs a call to
// ipc://localhost/<command> with its arguments as the body and its ids and key in headers; the
// answer is the HTTP response.
#pragma once

#include <memory>
#include <string_view>

#include "commands/call.h"
#include "commands/transport.h"
#include "platform/http.h"

namespace quillmar {

struct WindowEntry;

// What a page whose address names no origin (a sandboxed document's "null") is told.
inline constexpr std::string_view kNoOriginRefusal = "Origin header is not a valid URL";

// A POST's head read into a call (everything but its body), checking in a fixed order; the
// first failure is the message the page receives.
struct IpcHead {
  InvokeRequest call;
  bool json = false;  // the body is JSON (else bytes)
};
Result<IpcHead> read_ipc_head(platform::SchemeRequest head);

// Whether a request's body was read whole; otherwise the message the page receives.
Result<void> check_ipc_body(const platform::SchemeRequest& request);

// JSON bodies larger than this are parsed on a worker. Up to it a parse holds the main thread
// for well under a frame, and nearly every call (a few hundred bytes of arguments) stays there
// without paying for a trip to a worker and back; above it the parse grows with the body, up
// to seconds for the largest bodies accepted, which the main thread must not wait for.
inline constexpr size_t kJsonParsedOnWorkersAbove = 64 * 1024;

// Handles the head of one request of the web view of `window`, on the main thread. Every
// response carries the CORS headers that let a page of any origin read it. The request's
// method, headers and invoke key are checked before its body is read: a request that fails
// them is answered (or, with a wrong invoke key, dropped) and its body is never read; a call
// that passes them asks for its body, charged to the transport's body budget. A call with a
// wrong invoke key is never answered; any other request is answered exactly once, possibly
// later and after a command answered on another thread.
platform::BodyPlan handle_ipc_request(const Transport& transport,
                                      const std::weak_ptr<WindowEntry>& window,
                                      platform::SchemeRequest head,
                                      platform::SchemeResponder responder);

// The HTTP form of a command's answer.
platform::SchemeResponse ipc_response(CallOutcome outcome);

}  // namespace quillmar
