// Conversions between WebKit's custom-scheme requests and the core's request and responder.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/http.h"

namespace quillmar::platform::gtk {

SchemeRequest read_scheme_request(WebKitURISchemeRequest* request);
// The responder keeps the request alive; dropped unanswered, it fails the request.
SchemeResponder make_scheme_responder(WebKitURISchemeRequest* request);

}  // namespace quillmar::platform::gtk
