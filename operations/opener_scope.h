// Which links and paths the opener may hand to the desktop.
//
// A call's allow list is the allow entries of the command scopes named by the access entries
// that admitted it, then those of the opener's global scope; the deny list is built the same
// way. Each entry is a JSON object: {"url": glob} for links, {"path": glob} for files, either
// with an optional "app" rule on the program a call names in "with". Patterns match the whole
// text exactly as the page sent it (no parsing, no normalisation), case-sensitively, with `*`
// and `?` also matching "/". Deny entries are tried first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/glob.h"

namespace quillmar {

class Authority;
struct ResolvedCommand;
struct Scope;

// What a scope entry says about the program a call names.
struct AppRule {
  enum class Kind {
    NoProgram,  // "app" absent: the call must name no program
    Any,        // true
    Never,      // false
    Named,      // a text: the call must name exactly that program
  };
  Kind kind = Kind::NoProgram;
  std::string program;

  bool admits(const std::optional<std::string>& with) const;
};

class OpenerScope {
 public:
  enum class Form { Url, Path };

  // The scopes in list order: command scopes first, then the global one.
  static OpenerScope from(const std::vector<const Scope*>& scopes);

  // Deny first: a matching deny entry refuses; otherwise some allow entry must match.
  bool admits(Form form, std::string_view text, const std::optional<std::string>& with) const;

 private:
  struct Entry {
    Form form = Form::Url;
    std::optional<Glob> pattern;  // absent when the entry cannot be read
    AppRule app;
    bool matches(Form wanted, std::string_view text, const std::optional<std::string>& with) const;
  };
  static Entry read_entry(const nlohmann::json& value);

  std::vector<Entry> allow_;
  std::vector<Entry> deny_;
};

// The scopes that apply to a call of the opener: the command scopes named by its admitting
// access entries, in their order, then the opener's global scope.
std::vector<const Scope*> opener_scopes(const Authority& authority,
                                        const std::vector<const ResolvedCommand*>& access);

// "Not allowed to open url {}", and " with {}" when the call named a program.
std::string url_refusal(std::string_view url, const std::optional<std::string>& with);
// "Not allowed to open path {}", and " with {}" when the call named a program.
std::string path_refusal(std::string_view path, const std::optional<std::string>& with);

}  // namespace quillmar
