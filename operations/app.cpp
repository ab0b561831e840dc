// Each operation answers at once, on the main thread, from the compiled-in context and the
// installation marker; none takes arguments.
#include "operations/app.h"

#include "commands/command_host.h"
#include "operations/bundle_type.h"

namespace quillmar {
namespace {

// The version of the page bridge the launcher speaks.
constexpr std::string_view kShellVersion = "2.11.2";

class AppGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "app"; }

  // `register_listener` and `remove_listener` are not recognised: the application raises none
  // of the events pages could listen for here.
  bool handle(Invocation& call) override {
    const ApplicationContext& context = call.host->context();
    const std::string_view command = call.command;
    if (command == "name") {
      call.responder.ok(context.package_info.name);
    } else if (command == "version") {
      call.responder.ok(context.package_info.version.to_string());
    } else if (command == "identifier") {
      call.responder.ok(context.config.identifier);
    } else if (command == "shell_version") {
      call.responder.ok(kShellVersion);
    } else if (command == "bundle_type") {
      const auto type = bundle_type_of(installed_bundle_marker());
      call.responder.ok(type ? nlohmann::json(*type) : nlohmann::json());
    } else if (command == "supports_multiple_windows") {
      call.responder.ok(true);
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_app_group() {
  return std::make_unique<AppGroup>();
}

}  // namespace quillmar
