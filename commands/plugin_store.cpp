/*
 * Finds the group for a command by searching in registration order. Adding, group delivery and
 * page_scripts share one mutex that guards the list, while the application's handler is fixed at
 * construction and called without that lock.
 */
#include "commands/plugin_store.h"

namespace quillmar {

PluginStore::PluginStore(std::vector<std::unique_ptr<CommandGroup>> groups,
                         std::unique_ptr<CommandGroup> app_handler)
    : groups_(std::move(groups)), app_handler_(std::move(app_handler)) {}

Result<void> PluginStore::add(std::unique_ptr<CommandGroup> group) {
  std::lock_guard lock(mutex_);
  for (const auto& existing : groups_) {
    if (existing->name() == group->name()) {
      return make_error("a command group named `" + std::string(group->name()) +
                        "` already exists");
    }
  }
  groups_.push_back(std::move(group));
  return {};
}

PluginStore::Delivery PluginStore::deliver_group_command(std::string_view group, Invocation& call) {
  std::lock_guard lock(mutex_);
  for (const auto& candidate : groups_) {
    if (candidate->name() != group) continue;
    // The handler runs with the lock held, and std::mutex is not recursive: a group must not call
    // add, page_scripts or deliver_group_command on this store from inside handle.
    return candidate->handle(call) ? Delivery::Handled : Delivery::CommandNotFound;
  }
  return Delivery::GroupNotFound;
}

bool PluginStore::deliver_app_command(Invocation& call) {
  // Without an application handler the answer is false, the same as for an unknown command.
  return app_handler_ && app_handler_->handle(call);
}

std::vector<std::string> PluginStore::page_scripts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> scripts;
  for (const auto& group : groups_) {
    if (auto script = group->page_script()) scripts.push_back(std::move(*script));
  }
  return scripts;
}

}  // namespace quillmar
