// Every operation answers at once, on the main thread, where dispatch delivers it. Folders are
// asked of the platform on every call, so that one the user moves is followed; the text
// operations never touch the file system.
#include "operations/path.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/page_scripts.h"
#include "bridge/script_text.h"
#include "commands/binding.h"
#include "commands/command_host.h"
#include "commands/platform_traits.h"
#include "operations/base_directory.h"
#include "operations/path_text.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

using paths::Flavour;

constexpr std::string_view kUnknownPath = "unknown path";

// The folder rule for `code` names a platform folder and the names to add below it. A folder the
// platform cannot give fails the call before any text is built.
Result<std::string> resolve_directory(const Flavour& flavour, CommandHost& host, BaseDirectory code,
                                      const std::optional<std::string>& path) {
  const FolderRule rule = folder_rule(code);
  auto folder = host.platform().known_folder(rule.folder);
  if (!folder) return make_error(std::string(kUnknownPath));
  std::string result = std::move(*folder);
  // The identifier goes on before "logs". With both rules set, a folder "/u/data" and the
  // identifier "org.app" give "/u/data/org.app/logs".
  if (rule.app_folder) result = flavour.push(result, host.context().config.identifier);
  if (rule.logs) result = flavour.push(result, "logs");
  // The folder alone is simplified here, because the two functions below simplify their own
  // results.
  if (!path) return flavour.simplify(std::move(result));
  // The resource folder must not be left, so "../x" becomes "_up_/x" below it. The other folders
  // take the path by the system's join: ".." stays in the text and an absolute path replaces the
  // folder.
  if (code == BaseDirectory::Resource) return paths::under_resource_folder(flavour, result, *path);
  return paths::under_folder(flavour, result, *path);
}

// An operation: binds its keys and answers, or leaves the binding error in `args`.
using Operation = std::function<void(const Flavour&, Invocation&, Args&)>;

template <class T>
void answer(Invocation& call, const Result<T>& value) {
  if (!value) return call.responder.fail(value.message());
  call.responder.ok(*value);
}

// A text operation on one "path" that may have no answer.
Operation on_path(std::optional<std::string> (*operation)(const Flavour&, std::string_view),
                  std::string_view refusal) {
  // The closure keeps `refusal` as a view and lives in a static table, so the text passed in must
  // last as long as the program, as a string literal does.
  return [operation, refusal](const Flavour& flavour, Invocation& call, Args& args) {
    auto path = args.required<std::string>("path");
    // Returning without an answer is right here: the error stays in `args`, and PathGroup::handle
    // reports it.
    if (!args.ok()) return;
    auto result = operation(flavour, path);
    if (!result) return call.responder.fail(refusal);
    call.responder.ok(*result);
  };
}

// Built on the first call and shared by every PathGroup. That is why an operation receives the
// flavour as a parameter and must not capture one. The keys are views of string literals, which
// outlive the table.
const std::map<std::string_view, Operation>& operations() {
  static const std::map<std::string_view, Operation> table = [] {
    std::map<std::string_view, Operation> t;
    t["resolve_directory"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto code = args.required<BaseDirectory>("directory");
      auto path = args.optional<std::string>("path");
      if (!args.ok()) return;
      answer(call, resolve_directory(flavour, *call.host, code, path));
    };
    t["resolve"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto elements = args.required<std::vector<std::string>>("paths");
      if (!args.ok()) return;
      // The current directory is read even when an element is absolute and will replace it, so a
      // failure here fails the call in every case. From "/home/u", the elements "a" and "../b"
      // give "/home/u/b".
      auto current = call.host->platform().current_dir();
      if (!current) return call.responder.fail("failed to read current dir: " + current.message());
      call.responder.ok(paths::resolve(flavour, *current, elements));
    };
    t["normalize"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto path = args.required<std::string>("path");
      if (!args.ok()) return;
      call.responder.ok(paths::normalize(flavour, path));
    };
    t["join"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto elements = args.required<std::vector<std::string>>("paths");
      if (!args.ok()) return;
      call.responder.ok(paths::join(flavour, elements));
    };
    // An absent result turns into the refusal text, while an empty one is a success: dirname of
    // "/" fails, but dirname of "a" answers "".
    t["dirname"] = on_path(paths::dirname, "path does not have a parent");
    t["extname"] = on_path(paths::extname, "path does not have an extension");
    t["basename"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto path = args.required<std::string>("path");
      auto ext = args.optional<std::string>("ext");
      if (!args.ok()) return;
      auto result = paths::basename(flavour, path, ext);
      if (!result) return call.responder.fail("path does not have a basename");
      call.responder.ok(*result);
    };
    t["is_absolute"] = [](const Flavour& flavour, Invocation& call, Args& args) {
      auto path = args.required<std::string>("path");
      if (!args.ok()) return;
      call.responder.ok(flavour.is_absolute(path));
    };
    return t;
  }();
  return table;
}

class PathGroup final : public CommandGroup {
 public:
  explicit PathGroup(const Flavour& flavour) : flavour_(flavour) {}

  std::string_view name() const override { return "path"; }

  // The system's separator and path-list delimiter, for __SHELL__.path.sep() and delimiter().
  std::optional<std::string> page_script() const override {
    // Each character is written as a JSON string first, since a bare backslash, the Windows
    // separator, would start an escape in the script.
    auto data = [](char c) { return json_parse_expression(write_json(std::string(1, c))); };
    return fill_template(page_script::path_constants, {{"sep", data(flavour_.separator())},
                                                       {"delimiter", data(flavour_.delimiter())}});
  }

  // An unknown command returns false with its responder untouched, so the call is still unanswered
  // at that point.
  bool handle(Invocation& call) override {
    const auto found = operations().find(call.command);
    if (found == operations().end()) return false;
    Args args(call);
    found->second(flavour_, call, args);
    // The operations in the table return without answering only when binding failed, so this check
    // gives such a call its one answer. A new operation must keep to that: answer once after
    // args.ok(), or leave the error in `args`.
    if (!args.ok()) return args.fail(call);
    return true;
  }

 private:
  // Held by reference, so the flavour passed to make_path_group must outlive the group.
  const Flavour& flavour_;
};

}  // namespace

std::unique_ptr<CommandGroup> make_path_group(const paths::Flavour& flavour) {
  return std::make_unique<PathGroup>(flavour);
}

std::unique_ptr<CommandGroup> make_path_group() {
  // The platform's main separator picks the rules: a backslash means Windows, anything else POSIX.
  const bool windows = platform_traits().path_separator == '\\';
  return make_path_group(windows ? paths::windows_flavour() : paths::posix_flavour());
}

}  // namespace quillmar
