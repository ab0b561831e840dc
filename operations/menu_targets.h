// What the menu commands share: the kinds an operation acts on, finding a page's menu object
// under its resource id, keeping a new one for the page, and answering.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/command.h"
#include "commands/resource_table.h"
#include "commands/window_entry.h"
#include "operations/menu_model.h"
#include "platform/platform.h"
#include "support/result.h"

namespace quillmar {

using Kinds = std::initializer_list<MenuKind>;

inline constexpr Kinds kContainers = {MenuKind::Menu, MenuKind::Submenu};
inline constexpr Kinds kLabelled = {MenuKind::MenuItem, MenuKind::Predefined, MenuKind::Submenu,
                                    MenuKind::Check, MenuKind::Icon};
inline constexpr Kinds kSwitchable = {MenuKind::MenuItem, MenuKind::Submenu, MenuKind::Check,
                                      MenuKind::Icon};
inline constexpr Kinds kWithShortcut = {MenuKind::MenuItem, MenuKind::Check, MenuKind::Icon};

// The refusal for a kind that an operation cannot act on, e.g. "text cannot act on a Menu".
Error cannot_act(std::string_view command, MenuKind kind);

// The object under `rid` in `caller`'s web view table, of `kind` when the call names one, if
// the operation can act on its kind.
Result<std::shared_ptr<MenuNode>> target_in(const WindowEntry* caller, std::string_view command,
                                            uint32_t rid, std::optional<MenuKind> kind,
                                            Kinds acts_on);

// [rid, id] of an object kept for the page, or [rid, id, kind] when `with_kind`.
Result<nlohmann::json> keep(ResourceTable& table, platform::Platform& platform,
                            const std::shared_ptr<MenuNode>& node, bool with_kind);
Result<nlohmann::json> keep(const Invocation& call, const std::shared_ptr<MenuNode>& node,
                            bool with_kind);

void answer(Responder& responder, const Result<nlohmann::json>& value);
bool refuse(Invocation& call, const Error& error);

}  // namespace quillmar
