// Hands a script for a page to the main thread, from any thread, for the document it is meant
// for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;

// The header in which each call names its document: a random text the bridge draws when a
// document starts (`__SHELL_INTERNALS__.documentId`), sent with every call on both carriers.
inline constexpr std::string_view kDocumentHeader = "Shell-Document";

// The document a call came from, as its Shell-Document header names it; empty when the header
// is absent or not 1 to 64 letters, digits, "-" or "_".
std::string calling_document(const platform::Headers& headers);

// Told on the main thread whether the page ran the script (fails when the window or its web
// view is gone, or the web view refused the script).
using ScriptDone = std::function<void(Result<void>)>;

// Runs `script` in the page of `window` on the main thread, after everything posted before it.
// Holds the window weakly: a window destroyed in the meantime drops the script quietly. Answers
// false, and drops the script, when the main loop has ended.
//
// With a `document`, the script runs only in that document: a page that has committed a new
// document since (a reload, a navigation) skips it before evaluating any of it, so the new
// document neither runs it nor sees the data it carries, whatever it has done to its own
// globals. Everything the core sends for a call (answers on the message carrier, channel
// messages, events for a listener) names the calling document. An empty `document` runs in
// whatever document the web view holds.
//
// This id is the one tie between what the core holds for a page and its document: parked channel
// data and event records carry it too. When the platform reports that a web view's document is
// gone, the core only drops what it holds for that web view (Application::on_document_gone);
// anything that still arrives for the old document afterwards is held back by the id.
bool run_in_page(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window,
                 std::string_view document, std::string script, ScriptDone done = {});

// run_in_page, but at once when the caller is on the main thread with nothing waiting in the
// loop: the page sees the scripts in the same order either way, and the trip through the loop
// costs more than a small script's hand-over itself (an event's delivery).
bool run_in_page_in_turn(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window,
                         std::string_view document, std::string script);

// `script` behind the document test that run_in_page applies.
std::string for_document(std::string_view document, std::string_view script);

// An expression that is true when the page shows one of `documents` (an empty one stands for
// whatever document the page holds).
std::string shows_document(const std::vector<std::string>& documents);

}  // namespace quillmar
