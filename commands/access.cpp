/*
 * Decides whether a command may run by looking its key up in fixed tables and testing each entry
 * against the page's origin and the window and web view labels. permits applies the exemptions
 * first and passes the remaining calls to resolve, where denials are tested before allowances.
 * Matches and scopes are returned as pointers into the tables, usable after the lock is released
 * because the tables do not change, but only while the Authority lives.
 */
#include "commands/access.h"

#include <algorithm>

namespace quillmar {

bool ExecutionContext::matches(Origin origin) const {
  // No pattern means a local context, so the dereference of origin.remote below is reached only
  // for a remote origin.
  if (!pattern_) return origin.is_local();
  return !origin.is_local() && pattern_->matches(*origin.remote);
}

Result<LabelPattern> LabelPattern::compile(std::string_view pattern) {
  auto glob = Glob::compile(pattern);
  if (!glob) return glob.error();
  // A pattern without any of these characters can match only itself, so matches() compares the
  // text directly and skips the glob.
  const bool literal = pattern.find_first_of("*?[") == std::string_view::npos;
  return LabelPattern(std::move(*glob), literal);
}

bool LabelPattern::matches(std::string_view label) const {
  return literal_ ? label == glob_.pattern() : glob_.matches(label);
}

void AccessMatches::push_back(const ResolvedCommand* entry) {
  // The fifth entry lands in spill_[0], which operator[] finds as index 4 - kInline.
  if (size_ < kInline) {
    inline_[size_] = entry;
  } else {
    spill_.push_back(entry);
  }
  ++size_;
}

void AccessMatches::clear() {
  // The inline pointers are left stale; size_ alone says which slots count.
  size_ = 0;
  spill_.clear();
}

std::vector<const ResolvedCommand*> AccessMatches::to_vector() const {
  std::vector<const ResolvedCommand*> entries;
  entries.reserve(size_);
  for (size_t i = 0; i < size_; ++i) entries.push_back((*this)[i]);
  return entries;
}

namespace {

bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const LabelPattern& p) { return p.matches(label); });
}

// Web view patterns decide when one matches; otherwise the window patterns do.
bool labels_match(const ResolvedCommand& entry, std::string_view window_label,
                  std::string_view webview_label) {
  return any_matches(entry.webview_patterns, webview_label) ||
         any_matches(entry.window_patterns, window_label);
}

}  // namespace

Authority::Authority(AccessTables tables, OriginTest origin_test)
    : tables_(std::move(tables)), origin_test_(std::move(origin_test)) {}

bool Authority::resolve(std::string_view key, std::string_view window_label,
                        std::string_view webview_label, Origin origin, AccessMatches& out) const {
  out.clear();
  std::lock_guard lock(mutex_);
  if (auto denied = tables_.denied.find(key); denied != tables_.denied.end()) {
    // A denial looks at the origin only, not at labels, and one match outweighs every allowing
    // entry.
    for (const ResolvedCommand& entry : denied->second) {
      if (entry.context.matches(origin)) return false;
    }
  }
  auto allowed = tables_.allowed.find(key);
  if (allowed == tables_.allowed.end()) return false;
  for (const ResolvedCommand& entry : allowed->second) {
    if (entry.context.matches(origin) && labels_match(entry, window_label, webview_label)) {
      out.push_back(&entry);
    }
  }
  return !out.empty();
}

bool Authority::permits(std::string_view key, std::string_view window_label,
                        std::string_view webview_label, Origin origin, AccessMatches& out) const {
  out.clear();
  // A group command other than the channel fetch goes to resolve even from a local page; the local
  // exemption below covers application commands only.
  if (key.starts_with(kGroupCommandPrefix)) {
    if (key == kChannelFetchCommand) return true;
  } else if (origin.is_local() && !tables_.has_app_manifest) {
    return true;
  }
  return resolve(key, window_label, webview_label, origin, out);
}

std::string Authority::refusal(std::string_view key) {
  std::string text = "Command ";
  text.append(key).append(" not allowed by ACL");
  return text;
}

const Scope* Authority::global_scope(std::string_view group) const {
  std::lock_guard lock(mutex_);
  auto it = tables_.global_scopes.find(group);
  return it == tables_.global_scopes.end() ? nullptr : &it->second;
}

const Scope* Authority::command_scope(uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = tables_.command_scopes.find(id);
  return it == tables_.command_scopes.end() ? nullptr : &it->second;
}

const std::vector<ResolvedCommand>* Authority::allowed_entries(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = tables_.allowed.find(key);
  return it == tables_.allowed.end() ? nullptr : &it->second;
}

std::vector<std::string_view> Authority::allowed_keys() const {
  std::vector<std::string_view> keys;
  {
    std::lock_guard lock(mutex_);
    keys.reserve(tables_.allowed.size());
    // The views refer to the table's own keys, so they must not outlive the Authority. The table
    // is unordered, hence the sort afterwards.
    for (const auto& [key, entries] : tables_.allowed) keys.emplace_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace quillmar
