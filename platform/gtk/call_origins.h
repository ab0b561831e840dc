#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar::platform::gtk {

// The origins of the web view's top-level documents, each under the token that the bridge's
// relay drew for it and hands to that document's bridge alone. A call posted to the page
// world's handler names its token; the engine does not say which document posted, so the
// token is what names it. A handful live at a time (the documents the back-forward cache may
// bring back), and the oldest go first: a document so far back that its token has gone
// posts calls that are dropped, as any unknown token's are.
class CallOrigins {
 public:
  static constexpr size_t kCapacity = 64;

  // From the relay: "<token>\n<origin>". A text of another shape, or a token already known
  // (a second registration may not move a document to another origin), changes nothing.
  void remember(std::string_view registration) {
    const size_t at = registration.find('\n');
    if (at == std::string_view::npos || at == 0) return;
    const std::string_view token = registration.substr(0, at);
    if (find(token)) return;
    if (entries_.size() == kCapacity) entries_.erase(entries_.begin());
    entries_.emplace_back(std::string(token), std::string(registration.substr(at + 1)));
  }

  // The origin registered under `token`, the newest first: the current document's.
  std::optional<std::string_view> find(std::string_view token) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->first == token) return std::string_view(it->second);
    }
    return std::nullopt;
  }

  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace quillmar::platform::gtk
