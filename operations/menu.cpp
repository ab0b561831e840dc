// Menu objects live on the main thread. Most commands run in the dispatch of their call, there;
// the three that put a menu on screen (menu_on_screen.cpp) start as tasks on the worker pool.
#include "operations/menu.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "commands/binding.h"
#include "commands/command_host.h"
#include "commands/window_entry.h"
#include "operations/main_thread.h"
#include "operations/menu_defaults.h"
#include "operations/menu_display.h"
#include "operations/menu_on_screen.h"
#include "operations/menu_options.h"
#include "operations/menu_targets.h"
#include "operations/resource_lookup.h"
#include "operations/window_records.h"

namespace quillmar {
namespace {

// ---- creating ----

bool create(Invocation& call) {
  // Arguments are bound first and checked once: nothing is built or stored unless kind, options
  // and handler all bind. Omitted options reach build_menu_node as JSON null.
  Args args(call);
  auto kind = args.required("kind", bind_kind);
  auto options = args.optional<Json>("options");
  auto handler = args.optional("handler", channel_argument(call));
  if (!args.ok()) return args.fail(call);
  auto node =
      build_menu_node(MenuArgument{call, "options"}, kind, options.value_or(Json()), Json());
  if (!node) return refuse(call, node.error());
  // The handler is set before keep answers, so the page never has a reference to an item that
  // still lacks its handler.
  if (handler) (*node)->handler = std::move(*handler);
  answer(call.responder, keep(call, *node, false));
  return true;
}

// Binds no arguments. The menu is only built and kept here; no window shows it as a result of this
// call.
bool create_default(Invocation& call) {
  answer(call.responder, keep(call, make_default_menu(call.host->context()), false));
  return true;
}

// ---- one menu or item ----

// Binds "rid" and "kind" (when the command names a kind: is_checked and set_checked do not,
// the object says what it is) and the command's own arguments, finds the object and answers
// what `act` does with it.
bool with_target(Invocation& call, Kinds acts_on, const std::function<void(Args&)>& bind_more,
                 const std::function<Result<Json>(MenuNode&)>& act, bool names_kind = true) {
  // The command's own arguments are bound by bind_more before the single ok() check, so act runs
  // only when every argument is good and the target was found. Both callbacks run before this
  // returns, at most once each, which is why callers can pass lambdas that capture their locals by
  // reference.
  Args args(call);
  auto rid = args.required<uint32_t>("rid");
  // Stays empty for is_checked and set_checked, so target_in has only acts_on to judge the object
  // by.
  std::optional<MenuKind> kind;
  if (names_kind) kind = args.required("kind", bind_kind);
  bind_more(args);
  if (!args.ok()) return args.fail(call);
  // The lock keeps the calling window's entry alive until act is done. If the window is already
  // gone, target_in gets a null pointer.
  auto caller = call.window.lock();
  auto node = target_in(caller.get(), call.command, rid, kind, acts_on);
  if (!node) return refuse(call, node.error());
  answer(call.responder, act(**node));
  return true;
}

const std::function<void(Args&)> kNothingMore = [](Args&) {};

// ---- the items of a menu or submenu ----

// Where append, prepend and insert put their items.
enum class Place { End, Start, At };

// One body serves append, prepend and insert, which differ only in the index. bind fills items and
// position, then the second lambda reads them once the menu is found. The new items keep their
// given order in all three: prepending [X, Y] to [A, B] gives [X, Y, A, B].
bool add_items(Invocation& call, Place place) {
  Json items;
  size_t position = 0;
  auto bind = [&](Args& args) {
    items = args.required<Json>("items");
    if (place == Place::At) position = args.required<size_t>("position");
  };
  return with_target(call, kContainers, bind, [&](MenuNode& menu) -> Result<Json> {
    const MenuArgument arg{call, "items"};
    if (!items.is_array()) return arg.invalid(invalid_type(items, "a sequence").message);
    // Every item is resolved before any is added: a call that fails changes nothing.
    std::vector<std::shared_ptr<MenuNode>> resolved;
    for (const Json& element : items) {
      auto item = resolve_menu_item(arg, element);
      if (!item) return item.error();
      // Items are held by shared pointers, so a cycle would keep its menus alive for good, and a
      // walk down the tree would not end. If A holds B, appending A to B is refused here.
      if ((*item)->contains(menu)) {
        return make_error("menu error: a submenu cannot be placed inside itself");
      }
      resolved.push_back(std::move(*item));
    }
    // With three children, position 1 inserts before the second one, and position 7 is cut to 3,
    // which keeps the iterator below within the vector.
    auto& children = menu.items;
    // A position past the end adds at the end.
    const size_t at = place == Place::End     ? children.size()
                      : place == Place::Start ? 0
                                              : std::min(position, children.size());
    children.insert(children.begin() + static_cast<ptrdiff_t>(at), resolved.begin(),
                    resolved.end());
    // Has to follow the insertion: it rebuilds the bar of each window whose menu bar contains this
    // menu, reading the tree as it now stands.
    menu_items_changed(*call.host, menu);
    return Json();
  });
}

bool remove(Invocation& call) {
  Json item;
  auto bind = [&](Args& args) { item = args.required<Json>("item"); };
  return with_target(call, kContainers, bind, [&](MenuNode& menu) -> Result<Json> {
    const MenuArgument arg{call, "item"};
    // Only a reference can name an item already in the menu. The search below compares object
    // identity, so an item newly made from a description could not match.
    if (!item.is_array()) return arg.invalid(invalid_type(item, "a reference [rid, kind]").message);
    auto node = resolve_menu_item(arg, item);
    if (!node) return node.error();
    // Finds the first occurrence only. Nothing in add_items stops the same item from being added
    // twice, and then one call removes one of the two entries.
    auto found = std::find(menu.items.begin(), menu.items.end(), *node);
    if (found == menu.items.end()) return make_error("menu error: the item is not in this menu");
    // The item stays in the resource table until the page closes it.
    menu.items.erase(found);
    menu_items_changed(*call.host, menu);
    return Json();
  });
}

bool remove_at(Invocation& call) {
  size_t position = 0;
  auto bind = [&](Args& args) { position = args.required<size_t>("position"); };
  return with_target(call, kContainers, bind, [&](MenuNode& menu) -> Result<Json> {
    // A position past the end is not an error: with three items, position 3 answers null and the
    // windows are left as they are.
    if (position >= menu.items.size()) return Json();
    // Copied before the erase, which drops the menu's own hold on the item; keep still needs it
    // afterwards.
    auto node = menu.items[position];
    menu.items.erase(menu.items.begin() + static_cast<ptrdiff_t>(position));
    menu_items_changed(*call.host, menu);
    return keep(call, node, true);
  });
}

bool list_items(Invocation& call) {
  return with_target(call, kContainers, kNothingMore, [&](MenuNode& menu) -> Result<Json> {
    Json list = Json::array();
    for (const auto& item : menu.items) {
      // References come out in menu order. The first one that cannot be made ends the call with
      // its error, and no partial list is answered.
      auto reference = keep(call, item, true);
      if (!reference) return reference.error();
      list.push_back(std::move(*reference));
    }
    return list;
  });
}

bool get(Invocation& call) {
  std::string id;
  auto bind = [&](Args& args) { id = args.required<std::string>("id"); };
  return with_target(call, kContainers, bind, [&](MenuNode& menu) -> Result<Json> {
    auto found = menu.find_id(id);
    // An unknown id answers null rather than an error. The spelled-out Result gives both arms of
    // the conditional the same type.
    return found ? keep(call, found, true) : Result<Json>(Json());
  });
}

// ---- the state of one item ----

// The state of `node` changed: every window shows it.
Result<Json> changed(Invocation& call, const MenuNode& node) {
  // Call this only after the field is assigned, since the look sent to the windows is taken from
  // the node now. It goes to every open window, whether or not its bar holds the item, and no bar
  // is rebuilt.
  menu_item_state_changed(*call.host, node);
  return Json();
}

// ---- the table ----

using Command = std::function<bool(Invocation&)>;

// Built on the first call and shared from then on. The keys are views, so they must be string
// literals or other text that outlives the table.
const std::map<std::string_view, Command>& commands() {
  static const std::map<std::string_view, Command> table = [] {
    std::map<std::string_view, Command> t;
    t["new"] = create;
    t["create_default"] = create_default;
    t["append"] = [](Invocation& call) { return add_items(call, Place::End); };
    t["prepend"] = [](Invocation& call) { return add_items(call, Place::Start); };
    t["insert"] = [](Invocation& call) { return add_items(call, Place::At); };
    t["remove"] = remove;
    t["remove_at"] = remove_at;
    t["items"] = list_items;
    t["get"] = get;
    t["popup"] = popup;
    t["set_as_app_menu"] = set_as_app_menu;
    t["set_as_window_menu"] = set_as_window_menu;

    t["text"] = [](Invocation& call) {
      return with_target(call, kLabelled, kNothingMore,
                         [](MenuNode& node) -> Result<Json> { return Json(node.text); });
    };
    t["set_text"] = [](Invocation& call) {
      std::string text;
      return with_target(
          call, kLabelled, [&](Args& args) { text = args.required<std::string>("text"); },
          [&](MenuNode& node) {
            // Moving out of the captured text is fine because with_target calls this at most once.
            node.text = std::move(text);
            return changed(call, node);
          });
    };
    t["is_enabled"] = [](Invocation& call) {
      return with_target(call, kSwitchable, kNothingMore,
                         [](MenuNode& node) -> Result<Json> { return Json(node.enabled); });
    };
    t["set_enabled"] = [](Invocation& call) {
      bool enabled = true;
      return with_target(
          call, kSwitchable, [&](Args& args) { enabled = args.required<bool>("enabled"); },
          [&](MenuNode& node) {
            node.enabled = enabled;
            return changed(call, node);
          });
    };
    t["set_accelerator"] = [](Invocation& call) {
      Json text;
      // A missing accelerator becomes JSON null, and bind_accelerator decides what that means.
      return with_target(
          call, kWithShortcut,
          [&](Args& args) { text = args.optional<Json>("accelerator").value_or(Json()); },
          [&](MenuNode& node) -> Result<Json> {
            // Bound into a local first, so a shortcut that does not parse leaves the item's old
            // one in place.
            auto accelerator = bind_accelerator(MenuArgument{call, "accelerator"}, text);
            if (!accelerator) return accelerator.error();
            node.accelerator = std::move(*accelerator);
            return changed(call, node);
          });
    };
    t["set_icon"] = [](Invocation& call) {
      Json value;
      return with_target(
          call, {MenuKind::Icon},
          [&](Args& args) { value = args.optional<Json>("icon").value_or(Json()); },
          [&](MenuNode& node) -> Result<Json> {
            // As with the accelerator, a failed binding returns before the node is touched, and
            // the old icon stays.
            auto icon = bind_menu_icon(MenuArgument{call, "icon"}, value);
            if (!icon) return icon.error();
            node.icon = std::move(*icon);
            return changed(call, node);
          });
    };
    t["is_checked"] = [](Invocation& call) {
      return with_target(
          call, {MenuKind::Check}, kNothingMore,
          [](MenuNode& node) -> Result<Json> { return Json(node.checked); }, false);
    };
    t["set_checked"] = [](Invocation& call) {
      bool checked = false;
      return with_target(
          call, {MenuKind::Check}, [&](Args& args) { checked = args.required<bool>("checked"); },
          [&](MenuNode& node) {
            // The same field that activate_menu_item flips when the user chooses the item; here
            // the value is set outright, so repeating the call changes nothing more.
            node.checked = checked;
            return changed(call, node);
          },
          false);
    };
    // Menus of the macOS application menu bar: there is nothing to do on this platform.
    Command nothing = [](Invocation& call) {
      // The rid must be present and well formed, but it is not looked up, so an id that names no
      // menu also gets null.
      Args args(call);
      (void)args.required<uint32_t>("rid");
      if (!args.ok()) return args.fail(call);
      call.responder.ok(nullptr);
      return true;
    };
    t["set_as_windows_menu_for_nsapp"] = nothing;
    t["set_as_help_menu_for_nsapp"] = nothing;
    return t;
  }();
  return table;
}

// Holds no state of its own; every instance works from the one table. A command that is not in the
// table makes handle return false with the call left unanswered, so the responder can still be
// used by whoever called.
class MenuGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "menu"; }
  bool handle(Invocation& call) override {
    auto found = commands().find(call.command);
    return found != commands().end() && found->second(call);
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_menu_group() {
  return std::make_unique<MenuGroup>();
}

}  // namespace quillmar
