// Command access control: which command may run for which window, web view and page origin.
//
// The tables are built once with the application context and never change; a check reads them
// under one lock, held for the look-up only, and allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/call.h"
#include "commands/origin.h"
#include "commands/remote_pattern.h"
#include "support/glob.h"

namespace quillmar {

// The channel-fetch command: pages call it to pull channel data and it is never checked.
inline constexpr std::string_view kGroupCommandPrefix = "plugin:";

// Which origins an entry admits: local pages, or remote pages whose URL a pattern accepts.
class ExecutionContext {
 public:
  static ExecutionContext local() { return ExecutionContext(); }
  static ExecutionContext remote(RemotePattern pattern) {
    return ExecutionContext(std::move(pattern));
  }

  bool is_local() const { return !pattern_; }
  const RemotePattern* pattern() const { return pattern_ ? &*pattern_ : nullptr; }
  // Local matches local only; a remote context matches a remote origin its pattern accepts.
  bool matches(Origin origin) const;

 private:
  ExecutionContext() = default;
  explicit ExecutionContext(RemotePattern pattern) : pattern_(std::move(pattern)) {}
  std::optional<RemotePattern> pattern_;
};

// A window or web view label pattern: a whole-label, case-sensitive glob.
class LabelPattern {
 public:
  static Result<LabelPattern> compile(std::string_view pattern);
  bool matches(std::string_view label) const;
  const std::string& pattern() const { return glob_.pattern(); }

 private:
  explicit LabelPattern(Glob glob, bool literal) : glob_(std::move(glob)), literal_(literal) {}
  Glob glob_;
  bool literal_;  // no wildcard: compared byte for byte without decoding
};

// One access entry of a command key.
struct ResolvedCommand {
  ExecutionContext context;
  std::vector<LabelPattern> window_patterns;
  std::vector<LabelPattern> webview_patterns;
  std::optional<uint64_t> scope_id;  // key into the command scopes; none when absent
};

// Allow and deny lists whose values the command group that reads them interprets.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The entries that admitted a call, pointing into the tables. Holds a few inline, as no key has
// more than three entries; more spill to the heap.
class AccessMatches {
 public:
  static constexpr size_t kInline = 4;

  void push_back(const ResolvedCommand* entry);
  void clear();
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ResolvedCommand* operator[](size_t i) const {
    return i < kInline ? inline_[i] : spill_[i - kInline];
  }
  std::vector<const ResolvedCommand*> to_vector() const;

 private:
  std::array<const ResolvedCommand*, kInline> inline_{};
  std::vector<const ResolvedCommand*> spill_;
  size_t size_ = 0;
};

// Command text hashed and compared as a string_view, so look-ups need no std::string.
struct CommandKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};
using CommandTable =
    std::unordered_map<std::string, std::vector<ResolvedCommand>, CommandKeyHash, std::equal_to<>>;

struct AccessTables {
  CommandTable allowed;  // every list non-empty
  CommandTable denied;
  std::map<uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
  bool has_app_manifest = false;
};

class Authority {
 public:
  Authority(AccessTables tables, OriginTest origin_test);

  // Local or remote, by the calling page's URL.
  Origin classify(const Url& page) const { return origin_test_.classify(page); }

  // The entries of `key` that admit the labels and origin, in table order, into `out`; false
  // (and `out` empty) when none does or a denying entry matches.
  bool resolve(std::string_view key, std::string_view window_label, std::string_view webview_label,
               Origin origin, AccessMatches& out) const;

  // The access rule: group commands need admitting entries (the channel-fetch command passes
  // unchecked); application commands need them only from remote pages or when the
  // application declares its own manifest. `out` receives the admitting entries, and stays
  // empty for a call that passed without a check.
  bool permits(std::string_view key, std::string_view window_label, std::string_view webview_label,
               Origin origin, AccessMatches& out) const;

  // The answer to a call the rule refuses; `key` as the page sent it.
  static std::string refusal(std::string_view key);

  const Scope* global_scope(std::string_view group) const;
  const Scope* command_scope(uint64_t id) const;
  bool has_app_manifest() const { return tables_.has_app_manifest; }

  // Inspection: the entries under a key, and every key in byte order.
  const std::vector<ResolvedCommand>* allowed_entries(std::string_view key) const;
  std::vector<std::string_view> allowed_keys() const;
  bool denied_empty() const { return tables_.denied.empty(); }
  size_t command_scope_count() const { return tables_.command_scopes.size(); }

 private:
  mutable std::mutex mutex_;
  AccessTables tables_;
  OriginTest origin_test_;
};

}  // namespace quillmar
