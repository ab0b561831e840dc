// Hands the engine's requests for the launcher's schemes (http://<scheme>.localhost/) to the
// core and the core's answers back to the engine, as the other backends do for their engines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/webview2_compat.h"

namespace quillmar::platform::win32 {

using SchemeHandler = std::function<void(std::string_view scheme, SchemeRequest, SchemeResponder)>;

// Serves one web-resource request, on the main thread: a request for none of `schemes` is left
// to the engine; otherwise the request's head is read at once, its body in bursts posted to
// `loop` (the main thread is never held for long), and `handler` gets it once the body has
// ended, is over the cap or has failed. The engine waits (a deferral) until the responder
// answers; a responder dropped unanswered answers 500 so that the engine never sends the
// request on to the network.
void serve_scheme_request(EventLoop& loop, ICoreWebView2Environment* environment,
                          ICoreWebView2WebResourceRequestedEventArgs* args,
                          const std::vector<std::string>& schemes, const SchemeHandler& handler);

}  // namespace quillmar::platform::win32
