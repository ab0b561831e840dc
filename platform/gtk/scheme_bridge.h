// Conversions between WebKit's custom-scheme requests and the core's request and responder.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/http.h"

namespace quillmar::platform::gtk {

// Reads the request and hands it to `done` on the main thread: at once when it has no body,
// otherwise once the body has been read (without blocking the main thread), has gone over
// kMaxRequestBodyBytes or has failed to read; the request's body_state tells which.
void read_scheme_request(WebKitURISchemeRequest* request, std::function<void(SchemeRequest)> done);
// The responder keeps the request alive; dropped unanswered, it fails the request.
SchemeResponder make_scheme_responder(WebKitURISchemeRequest* request);

}  // namespace quillmar::platform::gtk
