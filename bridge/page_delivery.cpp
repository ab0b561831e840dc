/*
 * Ties scripts to one document and hands them to its web view. calling_document reads the id from
 * a call's headers, for_document puts a test of that id around a script, and both run functions
 * apply the test before evaluation. The ids go into script text unescaped, so the character check
 * in calling_document is what keeps one from ending its quoted literal.
 */
#include "bridge/page_delivery.h"

#include <algorithm>

#include "commands/window_entry.h"

namespace quillmar {

std::string calling_document(const platform::Headers& headers) {
  const std::string* value = headers.find(kDocumentHeader);
  if (!value || value->empty() || value->size() > 64) return {};
  const bool plain = std::all_of(value->begin(), value->end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
  return plain ? *value : std::string();
}

std::string for_document(std::string_view document, std::string_view script) {
  if (document.empty()) return std::string(script);
  // Read-only properties the bridge defines before any page script runs, compared with a text
  // literal: nothing the page can replace is called before the test has passed.
  std::string out;
  // The fixed text around the id and script is 84 characters, so 96 spares a second allocation.
  out.reserve(script.size() + document.size() + 96);
  out += "if (window.__SHELL_INTERNALS__ && window.__SHELL_INTERNALS__.documentId === '";
  out += document;
  out += "') {\n";
  out += script;
  // The line break keeps a script that ends in a line comment from swallowing the brace.
  out += "\n}";
  return out;
}

std::string shows_document(const std::vector<std::string>& documents) {
  if (documents.empty()) return "false";
  // One empty id matches whatever the page holds, so it decides the whole expression.
  for (const auto& document : documents) {
    if (document.empty()) return "true";
  }
  // The ids are plain texts (see calling_document), safe inside a quoted literal.
  std::string out = "(function () { const i = window.__SHELL_INTERNALS__; return !!i && [";
  for (size_t n = 0; n < documents.size(); ++n) {
    if (n) out += ", ";
    out += "'" + documents[n] + "'";
  }
  out += "].includes(i.documentId); })()";
  return out;
}

bool run_in_page_in_turn(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window,
                         std::string_view document, std::string script) {
  // Work is already queued, or this is another thread: posting keeps the order.
  if (!loop.can_run_now()) return run_in_page(loop, std::move(window), document, std::move(script));
  auto entry = window.lock();
  if (entry && entry->native && entry->native->has_webview()) {
    (void)entry->native->evaluate_script(document.empty() ? std::move(script)
                                                          : for_document(document, script));
  }
  return true;
}

bool run_in_page(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window,
                 std::string_view document, std::string script, ScriptDone done) {
  if (!document.empty()) script = for_document(document, script);
  return loop.post(
      [window = std::move(window), script = std::move(script), done = std::move(done)]() mutable {
        auto entry = window.lock();
        // This error stands unless a web view is there to replace it with its own result.
        Result<void> ran = make_error("the web view is gone");
        if (entry && entry->native && entry->native->has_webview()) {
          ran = entry->native->evaluate_script(std::move(script));
        }
        if (done) done(std::move(ran));
      });
}

}  // namespace quillmar
