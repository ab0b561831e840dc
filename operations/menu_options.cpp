/*
 * Builds menu nodes from the JSON a page sends, stopping at the first value it cannot use.
 * resolve_menu_item() and build_menu_node() call each other: an array element is looked up as an
 * existing node, an object is built as a new one, and a new Menu or Submenu resolves its own
 * elements in the same way. One MenuArgument travels down through this recursion, so a malformed
 * value deep in a nested menu is reported under the outer argument's key. A node is returned only
 * once it is complete; an error on the way drops it.
 */
#include "operations/menu_options.h"

#include <array>

#include <fmt/format.h>

#include "commands/command_host.h"
#include "operations/accelerator.h"
#include "operations/image.h"
#include "operations/menu_defaults.h"
#include "operations/resource_lookup.h"

namespace quillmar {
namespace {

// Page names are matched exactly, case included, and before the theme name test in
// bind_menu_icon(). "Trash" therefore gives "user-trash", while "trash" is passed on as a theme
// name of its own.
constexpr std::array kIcons = {
    NativeIconName{"Add", "list-add"},
    NativeIconName{"Remove", "list-remove"},
    NativeIconName{"Folder", "folder"},
    NativeIconName{"Home", "user-home"},
    NativeIconName{"Info", "dialog-information"},
    NativeIconName{"Warning", "dialog-warning"},
    NativeIconName{"Error", "dialog-error"},
    NativeIconName{"Question", "dialog-question"},
    NativeIconName{"Computer", "computer"},
    NativeIconName{"Network", "network-workgroup"},
    NativeIconName{"User", "avatar-default"},
    NativeIconName{"Users", "system-users"},
    NativeIconName{"Refresh", "view-refresh"},
    NativeIconName{"Share", "emblem-shared"},
    NativeIconName{"Trash", "user-trash"},
    NativeIconName{"TrashFull", "user-trash-full"},
    NativeIconName{"GoBack", "go-previous"},
    NativeIconName{"GoForward", "go-next"},
    NativeIconName{"Locked", "changes-prevent"},
    NativeIconName{"Unlocked", "changes-allow"},
    NativeIconName{"EnterFullScreen", "view-fullscreen"},
    NativeIconName{"ExitFullScreen", "view-restore"},
    NativeIconName{"Stop", "process-stop"},
    NativeIconName{"Settings", "preferences-system"},
    NativeIconName{"Bookmarks", "user-bookmarks"},
    NativeIconName{"Help", "help-browser"},
    NativeIconName{"Search", "system-search"},
    NativeIconName{"Open", "document-open"},
    NativeIconName{"Save", "document-save"},
    NativeIconName{"Quit", "application-exit"},
    NativeIconName{"Play", "media-playback-start"},
    NativeIconName{"Pause", "media-playback-pause"},
    NativeIconName{"Sound", "audio-volume-high"},
    NativeIconName{"Mute", "audio-volume-muted"},
    NativeIconName{"Games", "applications-games"},
};

// Icon theme names are lowercase words joined by "-" (and "." or "_" in some themes).
bool is_theme_icon_name(std::string_view name) {
  // The length limit is inclusive: a name of 255 characters passes, one of 256 does not.
  if (name.empty() || name.size() > 255) return false;
  for (char c : name) {
    // Uppercase is left out, so a misspelt page name such as "Foldr" is refused instead of being
    // passed on as a theme name. Leaving out "/" does the same for file paths.
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      return false;
  }
  return true;
}

// A field of an options object: absent or null is std::nullopt.
template <class T>
Result<std::optional<T>> field(const MenuArgument& arg, const Json& object, std::string_view key) {
  // Null options arrive here as a non-object and count as having no fields. Callers have two
  // levels to test: the Result for a malformed value, then the optional inside it for an absent
  // one.
  if (!object.is_object()) return std::optional<T>();
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<T>();
  auto bound = ArgType<T>::from_json(*it);
  if (!bound) return arg.invalid(fmt::format("{} (field `{}`)", bound.message(), key));
  return std::optional<T>(std::move(*bound));
}

// Returns a reference into `object`, or to one shared null when the key is missing or `object` is
// no object. The caller must keep `object` alive while using it, so do not pass a temporary.
const Json& member(const Json& object, std::string_view key) {
  static const Json null;
  if (!object.is_object()) return null;
  auto it = object.find(key);
  return it == object.end() ? null : *it;
}

Result<std::shared_ptr<const platform::MenuIcon>> pixels_icon(std::vector<uint8_t> rgba,
                                                              uint32_t width, uint32_t height) {
  // Four bytes a pixel with no row padding: 16 by 16 needs exactly 1024 bytes, and a longer buffer
  // is refused like a shorter one. Zero sides are tested separately because 0 by 0 would match an
  // empty buffer.
  const uint64_t needed = uint64_t{width} * height * 4;
  if (width == 0 || height == 0 || rgba.size() != needed) {
    return make_error(
        fmt::format("menu error: an icon of {} by {} pixels needs {} bytes of RGBA data, not {}",
                    width, height, needed, rgba.size()));
  }
  auto icon = std::make_shared<platform::MenuIcon>();
  icon->rgba.assign(rgba.begin(), rgba.end());
  icon->width = width;
  icon->height = height;
  return std::shared_ptr<const platform::MenuIcon>(std::move(icon));
}

Result<platform::AboutDialog> bind_about(const MenuArgument& arg, const Json& value) {
  platform::AboutDialog about;
  // Null is the page's way to ask for an About item without details, as in {"About": null}.
  if (value.is_null()) return about;
  if (!value.is_object()) return arg.invalid(invalid_type(value, "struct AboutMetadata").message);
  // Pairs each JSON key with the address of the string it fills in the local `about`. Another text
  // field needs only a row here; a key that is absent or null leaves its string as it was.
  std::pair<std::string_view, std::string*> texts[] = {
      {"name", &about.name},
      {"version", &about.version},
      {"shortVersion", &about.short_version},
      {"comments", &about.comments},
      {"copyright", &about.copyright},
      {"license", &about.license},
      {"website", &about.website},
      {"websiteLabel", &about.website_label},
      {"credits", &about.credits},
  };
  for (auto& [key, out] : texts) {
    auto text = field<std::string>(arg, value, key);
    if (!text) return text.error();
    if (*text) *out = std::move(**text);
  }
  auto authors = field<std::vector<std::string>>(arg, value, "authors");
  if (!authors) return authors.error();
  if (*authors) about.authors = std::move(**authors);
  auto icon = bind_menu_icon(arg, member(value, "icon"));
  if (!icon) return icon.error();
  about.icon = std::move(*icon);
  return about;
}

// The standard item of a Predefined item: a name, or {"About": about data or null}.
Result<bool> bind_standard(const MenuArgument& arg, const Json& value, MenuNode& node,
                           const ApplicationContext& context) {
  auto unknown = [&](std::string_view name) {
    return arg.invalid(fmt::format(
        "unknown variant `{}`, expected one of `Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, "
        "`Undo`, `Redo`, `Minimize`, `Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, "
        "`CloseWindow`, `Quit`, `About`, `Services`, `BringAllToFront`",
        name));
  };
  if (value.is_string()) {
    auto item = parse_standard_item(value.get_ref<const std::string&>());
    if (!item) return unknown(value.get_ref<const std::string&>());
    node.standard = *item;
    // Both spellings of About leave `about` set, so an About item has a dialog description even
    // when the page gave no data.
    if (*item == StandardItem::About) node.about.emplace();
  } else if (value.is_object() && value.size() == 1 && value.begin().key() == "About") {
    // The object form must hold "About" as its single key; a second key sends it to the type error
    // below.
    auto about = bind_about(arg, value.begin().value());
    if (!about) return about.error();
    node.standard = StandardItem::About;
    node.about = std::move(*about);
  } else if (value.is_object() && value.size() == 1) {
    return unknown(value.begin().key());
  } else {
    return arg.invalid(invalid_type(value, "enum PredefinedMenuItemKind").message +
                       " (field `item`)");
  }
  // These are defaults. build_menu_node() reads the "text" option afterwards, so a page can
  // replace the label, but it reads no "accelerator" for this kind, so the standard shortcut
  // stays.
  node.text = standard_label(node.standard, context);
  node.accelerator = standard_accelerator(node.standard);
  return true;
}

// The order of the tests decides when several keys are present: {"checked": true, "icon": "Add"}
// is a Check, not an Icon. A key counts even when its value is null, so {"items": null} gives a
// Submenu. The result is never Menu.
MenuKind inferred_kind(const Json& options) {
  if (options.contains("item")) return MenuKind::Predefined;
  if (options.contains("items")) return MenuKind::Submenu;
  if (options.contains("checked")) return MenuKind::Check;
  if (options.contains("icon")) return MenuKind::Icon;
  return MenuKind::MenuItem;
}

}  // namespace

// A view of kIcons itself, so a row added there appears here with no further change.
const std::span<const NativeIconName> kNativeIconNames(kIcons);

Error MenuArgument::invalid(std::string_view detail) const {
  return make_error(
      fmt::format("invalid args `{}` for command `{}`: {}", key, call.command, detail));
}

// The errors are bare details without the argument or command; resolve_menu_item() adds those
// through MenuArgument::invalid().
Result<MenuKind> bind_kind(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a menu item kind");
  const auto& name = value.get_ref<const std::string&>();
  if (auto kind = parse_kind(name)) return *kind;
  return make_error(fmt::format(
      "unknown variant `{}`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, "
      "`Check`, `Icon`",
      name));
}

Result<std::shared_ptr<MenuNode>> find_menu_node(const Invocation& call, uint32_t rid,
                                                 MenuKind kind) {
  auto node = find_resource<MenuNode>(call, rid);
  // A rid that names a node of another kind fails with the same text as a rid that names nothing.
  if (!node || node->kind != kind) return make_error(invalid_resource(rid));
  return node;
}

Result<std::shared_ptr<MenuNode>> build_menu_node(const MenuArgument& arg, MenuKind kind,
                                                  const Json& options, const Json& handler) {
  // Null passes this test and means that every option takes its default, except for a Predefined
  // item, which cannot do without "item".
  if (!options.is_null() && !options.is_object()) {
    return arg.invalid(invalid_type(options, "an options object").message);
  }
  auto id = field<std::string>(arg, options, "id");
  if (!id) return id.error();
  // The id is const in the node, so it has to be settled before the node is made. A generated id
  // replaces only an absent or null one; an empty string counts as given and is kept.
  auto node = std::make_shared<MenuNode>(kind, *id ? std::move(**id) : next_menu_id());

  // What each kind reads: a Menu none of these, a Predefined item only its text, a Submenu text
  // and enabled, the other three a shortcut as well. An option that the kind does not read is
  // ignored, not refused, such as "checked" on a Submenu.
  const bool labelled = kind != MenuKind::Menu;
  const bool switchable = labelled && kind != MenuKind::Predefined;
  const bool shortcut =
      kind == MenuKind::MenuItem || kind == MenuKind::Check || kind == MenuKind::Icon;

  // Has to come before the text step, because bind_standard() writes the standard label into
  // `text` and would overwrite the page's own.
  if (kind == MenuKind::Predefined) {
    const Json& item = member(options, "item");
    if (item.is_null()) return arg.invalid("missing field `item`");
    auto bound = bind_standard(arg, item, *node, arg.call.host->context());
    if (!bound) return bound.error();
  }
  if (labelled) {
    auto text = field<std::string>(arg, options, "text");
    if (!text) return text.error();
    if (*text) node->text = std::move(**text);
  }
  if (switchable) {
    auto enabled = field<bool>(arg, options, "enabled");
    if (!enabled) return enabled.error();
    node->enabled = enabled->value_or(true);
  }
  if (kind == MenuKind::Check) {
    auto checked = field<bool>(arg, options, "checked");
    if (!checked) return checked.error();
    node->checked = checked->value_or(false);
  }
  if (shortcut) {
    auto accelerator = bind_accelerator(arg, member(options, "accelerator"));
    if (!accelerator) return accelerator.error();
    node->accelerator = std::move(*accelerator);
  }
  if (kind == MenuKind::Icon) {
    auto icon = bind_menu_icon(arg, member(options, "icon"));
    if (!icon) return icon.error();
    node->icon = std::move(*icon);
  }
  if (node->holds_items()) {
    const Json& items = member(options, "items");
    if (!items.is_null() && !items.is_array()) {
      return arg.invalid(invalid_type(items, "a sequence").message + " (field `items`)");
    }
    if (items.is_array()) {
      for (const Json& element : items) {
        // A reference adds the existing node itself, not a copy, so one item can sit in several
        // menus and share its state among them. The node being built is not yet in any resource
        // table, so no reference here can lead back to it.
        auto item = resolve_menu_item(arg, element);
        if (!item) return item.error();
        node->items.push_back(std::move(*item));
      }
    }
  }
  // Left until last, so that this node's channel is bound only when its options and items are
  // good. New nested items have bound theirs by then.
  if (!handler.is_null()) {
    auto channel = Channel::bind(ChannelTarget::of(arg.call), handler);
    if (!channel) return arg.invalid(channel.message());
    node->handler.emplace(std::move(*channel));
  }
  return node;
}

Result<std::shared_ptr<MenuNode>> resolve_menu_item(const MenuArgument& arg, const Json& element) {
  if (element.is_array()) {
    // The expected form is a pair such as [7, "Check"].
    if (element.size() != 2) {
      return arg.invalid(
          fmt::format("invalid length {}, expected a reference [rid, kind]", element.size()));
    }
    auto rid = ArgType<uint32_t>::from_json(element[0]);
    if (!rid) return arg.invalid(rid.message());
    auto kind = bind_kind(element[1]);
    if (!kind) return arg.invalid(kind.message());
    // Refused before the lookup, so [7, "Menu"] gets this text whether or not 7 names anything.
    if (*kind == MenuKind::Menu) return make_error(std::string(kUnexpectedKind));
    return find_menu_node(arg.call, *rid, *kind);
  }
  if (element.is_object()) {
    // The guess stands only when "kind" is absent or null. A named kind overrides it: {"kind":
    // "Icon", "checked": true} builds an Icon and ignores "checked".
    MenuKind kind = inferred_kind(element);
    if (auto it = element.find("kind"); it != element.end() && !it->is_null()) {
      auto named = bind_kind(*it);
      if (!named) return arg.invalid(named.message() + " (field `kind`)");
      kind = *named;
    }
    // Only a named kind can lead here, since inferred_kind() does not return Menu.
    if (kind == MenuKind::Menu) return make_error(std::string(kUnexpectedKind));
    // build_menu_node() does not look for a handler among the options, so the one inside the
    // element is taken out here and passed separately.
    return build_menu_node(arg, kind, element, member(element, "handler"));
  }
  return arg.invalid(invalid_type(element, "a reference [rid, kind] or an options object").message);
}

Result<std::shared_ptr<const platform::MenuIcon>> bind_menu_icon(const MenuArgument& arg,
                                                                 const Json& value) {
  using Icon = std::shared_ptr<const platform::MenuIcon>;
  // A null pointer in a successful Result means no icon; callers must not take it for a failure.
  if (value.is_null()) return Icon();
  if (value.is_number()) {
    auto rid = ArgType<uint32_t>::from_json(value);
    if (!rid) return arg.invalid(rid.message());
    auto image = find_resource<ImageResource>(arg.call, *rid);
    if (!image) return make_error(invalid_resource(*rid));
    // The pixels are passed by value, so the icon has its own copy and does not depend on the
    // image resource afterwards.
    return pixels_icon(image->rgba, image->width, image->height);
  }
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    auto icon = std::make_shared<platform::MenuIcon>();
    for (const auto& known : kIcons) {
      if (known.name == name) icon->theme_name = known.theme_name;
    }
    // Only the form of the name is tested, not whether the installed theme has such an icon:
    // "folder-download" passes, while "My Icon" ends in the error below.
    if (icon->theme_name.empty() && is_theme_icon_name(name)) icon->theme_name = name;
    if (icon->theme_name.empty()) {
      return make_error(fmt::format("menu error: unknown icon name \"{}\"", name));
    }
    return Icon(std::move(icon));
  }
  if (value.is_array()) return make_error(std::string(kFromBytesRefused));
  if (value.is_object()) {
    Fields fields(value, "struct Image");
    auto width = fields.required<uint32_t>("width");
    auto height = fields.required<uint32_t>("height");
    // Width and height may be used only after this test, which covers both reads at once.
    if (!fields.ok()) return arg.invalid(fields.error().message);
    // member() gives null for a missing key as well, so without this test an absent field could
    // not be told from a null one.
    if (!value.contains("rgba")) return arg.invalid("missing field `rgba`");
    auto rgba = bind_bytes(member(value, "rgba"));
    if (!rgba) return arg.invalid(rgba.message() + " (field `rgba`)");
    // The length is checked against the sides there: 2 by 2 needs 16 bytes.
    return pixels_icon(std::move(*rgba), width, height);
  }
  return arg.invalid(invalid_type(value, "an image").message);
}

Result<std::optional<platform::Accelerator>> bind_accelerator(const MenuArgument& arg,
                                                              const Json& value) {
  // An empty optional in a successful Result means no shortcut.
  if (value.is_null()) return std::optional<platform::Accelerator>();
  if (!value.is_string()) return arg.invalid(invalid_type(value, "a borrowed string").message);
  auto parsed = parse_accelerator(value.get_ref<const std::string&>());
  // The argument was well formed here and only the shortcut text is unusable, so the failure gets
  // the menu error text and not the invalid-arguments one used for a wrong type.
  if (!parsed) return make_error("menu error: " + parsed.message());
  return std::optional<platform::Accelerator>(std::move(*parsed));
}

}  // namespace quillmar
