#include "operations/menu_targets.h"

#include <algorithm>

#include <fmt/format.h>

#include "commands/command_host.h"
#include "operations/resource_lookup.h"

namespace quillmar {

// The refusal for a kind that an operation cannot act on, e.g. "text cannot act on a Menu".
Error cannot_act(std::string_view command, MenuKind kind) {
  const std::string_view name = kind_name(kind);
  const bool vowel = name.front() == 'I';
  return make_error(fmt::format("{} cannot act on {} {}", command, vowel ? "an" : "a", name));
}

// The object under `rid` in `caller`'s web view table, of `kind` when the call names one, if
// the operation can act on its kind.
Result<std::shared_ptr<MenuNode>> target_in(const WindowEntry* caller, std::string_view command,
                                            uint32_t rid, std::optional<MenuKind> kind,
                                            Kinds acts_on) {
  auto node = caller ? caller->webview_resources.get_as<MenuNode>(rid) : nullptr;
  if (!node || (kind && node->kind != *kind)) return make_error(invalid_resource(rid));
  if (std::find(acts_on.begin(), acts_on.end(), node->kind) == acts_on.end()) {
    return cannot_act(command, node->kind);
  }
  return node;
}

// [rid, id] of an object kept for the page, or [rid, id, kind] when `with_kind`.
Result<nlohmann::json> keep(ResourceTable& table, platform::Platform& platform,
                            const std::shared_ptr<MenuNode>& node, bool with_kind) {
  auto rid = table.add(node, platform);
  if (!rid) return rid.error();
  nlohmann::json reference = nlohmann::json::array({*rid, node->id});
  if (with_kind) reference.push_back(kind_name(node->kind));
  return reference;
}

Result<nlohmann::json> keep(const Invocation& call, const std::shared_ptr<MenuNode>& node,
                            bool with_kind) {
  auto table = caller_resources(call);
  if (!table) return make_error("runtime error: the web view is gone");
  return keep(*table, call.host->platform(), node, with_kind);
}

void answer(Responder& responder, const Result<nlohmann::json>& value) {
  if (!value) return responder.fail(value.message());
  responder.ok(*value);
}

bool refuse(Invocation& call, const Error& error) {
  call.responder.fail(error.message);
  return true;
}

}  // namespace quillmar
