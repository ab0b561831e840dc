#include "app/builtin_groups.h"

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

std::unique_ptr<CommandGroup> make_opener_plugin() { return std::make_unique<EmptyGroup>("opener"); }

}  // namespace quillmar
