// The application's own commands, called by bare name: only `greet`, which the embedded front
// end uses to show that a page reaches the native core.
#include <fmt/format.h>

#include "app/bench_commands.h"
#include "app/builtin_groups.h"
#include "commands/binding.h"

namespace quillmar {
namespace {

class AppCommands final : public CommandGroup {
 public:
  std::string_view name() const override { return ""; }

  bool handle(Invocation& call) override {
    if (call.command != "greet") return handle_bench_command(call);
    Args args(call);
    auto name = args.required<std::string>("name");
    if (!args.ok()) return args.fail(call);
    call.responder.ok(fmt::format("Hello, {}! You've been greeted from C++!", name));
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_app_command_handler() {
  return std::make_unique<AppCommands>();
}

}  // namespace quillmar
