// Conversions between WebKit's custom-scheme requests and the core's request and responder.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/http.h"

namespace quillmar::platform::gtk {

// The request's method, URI and headers; its body is read apart, and only when asked for.
SchemeRequest read_scheme_head(WebKitURISchemeRequest* request);
// Reads the body of `request`, charging each piece to `budget`, and hands it (the body fields of
// a SchemeRequest) to `done` on the main thread: at once when there is none, otherwise once it
// has been read (without blocking the main thread), has gone over kMaxRequestBodyBytes or the
// budget, or has failed to read; body_state tells which.
void read_scheme_body(WebKitURISchemeRequest* request, std::shared_ptr<BodyBudget> budget,
                      std::function<void(SchemeRequest)> done);
// The responder keeps the request alive; dropped unanswered, it fails the request.
SchemeResponder make_scheme_responder(WebKitURISchemeRequest* request);

}  // namespace quillmar::platform::gtk
