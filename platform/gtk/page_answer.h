// Whether a web view's page still runs what it is handed.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace quillmar::platform::gtk {

// Calls `then` on the main thread with true once the page has run every script handed to it
// before this call, or with false when it will not: no web view, a content process that is gone
// or known not to answer, or no answer within a short limit.
void after_page_scripts(WebKitWebView* view, std::function<void(bool answered)> then);

}  // namespace quillmar::platform::gtk
