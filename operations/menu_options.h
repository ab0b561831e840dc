// How the menu group reads what pages send: creation options, item references, icons and
// shortcuts. Failures are the complete texts the call is refused with: the invalid-arguments
// text for a malformed value, the invalid-resource text for a reference that names nothing,
// "unexpected menu item kind" for a Menu given as an item, "menu error: ..." for a shortcut or
// icon the menu system cannot use.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "commands/binding.h"
#include "commands/command.h"
#include "operations/menu_model.h"

namespace quillmar {

inline constexpr std::string_view kUnexpectedKind = "unexpected menu item kind";

// The argument of `call` being read, for the texts of its failures.
struct MenuArgument {
  const Invocation& call;
  std::string_view key;
  // "invalid args `{key}` for command `{command}`: {detail}"
  Error invalid(std::string_view detail) const;
};

// A kind as pages write it.
Result<MenuKind> bind_kind(const Json& value);

// A new menu or item of `kind` from its options (null for none) and its handler channel (null
// for none). Nested options are built first; references are looked up in the calling web
// view's table.
Result<std::shared_ptr<MenuNode>> build_menu_node(const MenuArgument& arg, MenuKind kind,
                                                  const Json& options, const Json& handler);

// One element of an "items" argument: a reference [rid, kind] to an existing item or the
// options of a new one. A Menu cannot be an item.
Result<std::shared_ptr<MenuNode>> resolve_menu_item(const MenuArgument& arg, const Json& element);

// An existing menu or item of `kind` under `rid` in the calling web view's table.
Result<std::shared_ptr<MenuNode>> find_menu_node(const Invocation& call, uint32_t rid,
                                                 MenuKind kind);

// An icon: the resource id of an image, an RGBA image {"rgba", "width", "height"}, or the name
// of an icon (see kNativeIconNames, or an icon theme name); null for none.
Result<std::shared_ptr<const platform::MenuIcon>> bind_menu_icon(const MenuArgument& arg,
                                                                 const Json& value);

// A shortcut text, or null for none.
Result<std::optional<platform::Accelerator>> bind_accelerator(const MenuArgument& arg,
                                                              const Json& value);

// The icon names pages may give (the page API's NativeIcon), with the theme icons they show.
struct NativeIconName {
  std::string_view name;
  std::string_view theme_name;
};
extern const std::span<const NativeIconName> kNativeIconNames;

}  // namespace quillmar
