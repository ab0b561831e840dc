/*
 * Decides whether a page may have a link or path opened, by matching its text and the program it
 * names against glob rules read from JSON scope entries. For one call, opener_scopes gathers the
 * scopes, OpenerScope::from reads their entries into a deny list and an allow list, and admits
 * tests the text against both. When admits says no, url_refusal or path_refusal words the answer.
 */
#include "operations/opener_scope.h"

#include <nlohmann/json.hpp>

#include "commands/access.h"

namespace quillmar {

// A call that names no program passes under NoProgram and Any alone. Named compares byte for byte,
// so a rule for "editor" refuses "Editor" as well as a missing program.
bool AppRule::admits(const std::optional<std::string>& with) const {
  switch (kind) {
    case Kind::NoProgram:
      return !with;
    case Kind::Any:
      return true;
    case Kind::Never:
      return false;
    case Kind::Named:
      return with && *with == program;
  }
  return false;
}

// An entry is a link entry when it has "url", a file entry when it has "path". One that is
// neither, or whose pattern or "app" cannot be read, has no pattern: it admits nothing, and as
// a deny entry it refuses everything, so that a broken deny rule never opens more.
OpenerScope::Entry OpenerScope::read_entry(const nlohmann::json& value) {
  Entry entry;
  if (!value.is_object()) return entry;
  const nlohmann::json* pattern = nullptr;
  // An entry with both keys is a link entry, and its "path" is ignored.
  if (auto url = value.find("url"); url != value.end()) {
    entry.form = Form::Url;
    pattern = &*url;
  } else if (auto path = value.find("path"); path != value.end()) {
    entry.form = Form::Path;
    pattern = &*path;
  }
  if (!pattern || !pattern->is_string()) return entry;

  // A null "app" counts as absent, so the rule stays NoProgram.
  if (auto app = value.find("app"); app != value.end() && !app->is_null()) {
    if (app->is_boolean()) {
      entry.app.kind = app->get<bool>() ? AppRule::Kind::Any : AppRule::Kind::Never;
    } else if (app->is_string()) {
      entry.app.kind = AppRule::Kind::Named;
      entry.app.program = app->get<std::string>();
    } else {
      return entry;
    }
  }
  // The pattern is set last, so its presence tells matches and admits that the whole entry was
  // read.
  auto glob = Glob::compile(pattern->get_ref<const std::string&>());
  if (glob) entry.pattern.emplace(std::move(*glob));
  return entry;
}

bool OpenerScope::Entry::matches(Form wanted, std::string_view text,
                                 const std::optional<std::string>& with) const {
  return pattern && form == wanted && pattern->matches(text) && app.admits(with);
}

OpenerScope OpenerScope::from(const std::vector<const Scope*>& scopes) {
  OpenerScope scope;
  for (const Scope* s : scopes) {
    for (const auto& value : s->allow) scope.allow_.push_back(read_entry(value));
    for (const auto& value : s->deny) scope.deny_.push_back(read_entry(value));
  }
  return scope;
}

bool OpenerScope::admits(Form form, std::string_view text,
                         const std::optional<std::string>& with) const {
  for (const Entry& entry : deny_) {
    // The form is not looked at for an unreadable deny entry: {"path": 5} refuses links too.
    if (!entry.pattern || entry.matches(form, text, with)) return false;
  }
  for (const Entry& entry : allow_) {
    if (entry.matches(form, text, with)) return true;
  }
  // With no allow entries at all, everything is refused.
  return false;
}

std::vector<const Scope*> opener_scopes(const Authority& authority,
                                        const std::vector<const ResolvedCommand*>& access) {
  std::vector<const Scope*> scopes;
  for (const ResolvedCommand* entry : access) {
    // An access entry without a scope id, or whose id finds no scope, adds nothing. The list
    // therefore holds no null pointers, which OpenerScope::from relies on.
    if (!entry->scope_id) continue;
    if (const Scope* scope = authority.command_scope(*entry->scope_id)) scopes.push_back(scope);
  }
  if (const Scope* global = authority.global_scope("opener")) scopes.push_back(global);
  return scopes;
}

namespace {

std::string refusal(std::string_view what, std::string_view target,
                    const std::optional<std::string>& with) {
  std::string text = "Not allowed to open ";
  text.append(what).append(" ").append(target);
  if (with) text.append(" with ").append(*with);
  return text;
}

}  // namespace

std::string url_refusal(std::string_view url, const std::optional<std::string>& with) {
  return refusal("url", url, with);
}

std::string path_refusal(std::string_view path, const std::optional<std::string>& with) {
  return refusal("path", path, with);
}

}  // namespace quillmar
