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

using SchemeHandler =
    std::function<BodyPlan(std::string_view scheme, SchemeRequest head, SchemeResponder)>;

// Serves one web-resource request, on the main thread: a request for none of `schemes` is left
// to the engine; otherwise the request's head is read and handed to `handler` at once, and only
// if its plan asks for the body is that read, in bursts posted to `loop` (the main thread is
// never held for long) and charged to the plan's budget, and handed to the plan's `on_body`
// once it has ended, is over the cap or the budget, or has failed. The engine waits (a
// deferral) until the responder answers; a responder dropped unanswered answers 500 so that the
// engine never sends the request on to the network.
void serve_scheme_request(EventLoop& loop, ICoreWebView2Environment* environment,
                          ICoreWebView2WebResourceRequestedEventArgs* args,
                          const std::vector<std::string>& schemes, const SchemeHandler& handler);

}  // namespace quillmar::platform::win32
