/*
 * Builds the launcher's command groups, each through its own factory, and hands their ownership to
 * the caller. The opener is made apart from the built-in list because it is registered as a
 * plugin, ahead of that list.
 */
#include "app/builtin_groups.h"

#include "operations/app.h"
#include "operations/event.h"
#include "operations/image.h"
#include "operations/menu.h"
#include "operations/opener.h"
#include "operations/path.h"
#include "operations/resources.h"
#include "operations/webview.h"
#include "operations/window.h"

namespace quillmar {
namespace {

// A group that knows no command yet: dispatch answers "Command {} not found" for it.
class EmptyGroup final : public CommandGroup {
 public:
  explicit EmptyGroup(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }
  bool handle(Invocation&) override { return false; }

 private:
  std::string_view name_;
};

}  // namespace

std::unique_ptr<CommandGroup> make_opener_plugin() {
  return make_opener_group();
}

std::vector<std::unique_ptr<CommandGroup>> make_builtin_groups(EventBus& events) {
  std::vector<std::unique_ptr<CommandGroup>> groups;
  groups.push_back(make_path_group());
  // The one group here that takes shared state: it works on the caller's event bus, passed by
  // reference, while the other factories take no arguments.
  groups.push_back(make_event_group(events));
  groups.push_back(make_window_group());
  groups.push_back(make_webview_group());
  groups.push_back(make_app_group());
  groups.push_back(make_resources_group());
  groups.push_back(make_image_group());
  groups.push_back(make_menu_group());
  return groups;
}

}  // namespace quillmar
