// Each operation binds its arguments on the main thread, where dispatch delivers it, then runs
// as a task on the worker pool: the scope check, the file system checks and the desktop
// requests, which wait for the desktop's answer, never hold up the main thread.
#include "operations/opener.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bridge/page_scripts.h"
#include "commands/binding.h"
#include "commands/command_host.h"
#include "operations/opener_scope.h"
#include "operations/reveal_paths.h"
#include "operations/worker_task.h"
#include "platform/target_system.h"
#include "support/file_path.h"
#include "support/utf8.h"

namespace quillmar {
namespace {

using platform::DesktopError;
using platform::ShowItemsOutcome;

// The program name that means the default handler.
constexpr std::string_view kInAppBrowser = "inAppBrowser";

// No system call takes a text with a zero character in it: the desktop would see a shorter
// link than the one the scope admitted.
const DesktopError kZeroCharacter{"Invalid argument", EINVAL};

std::string describe(const DesktopError& error) {
  return to_valid_utf8(error.text) + " (os error " + std::to_string(error.code) + ")";
}

std::optional<std::string> program_for(const std::optional<std::string>& with) {
  if (with && *with == kInAppBrowser) return std::nullopt;
  return with;
}

bool has_zero(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// The file system of this machine, in its own path flavour.
PathSystem native_paths() {
  PathSystem system;
  system.flavour = platform::kTargetIsWindows ? PathFlavour::Windows : PathFlavour::Posix;
  system.current_dir = []() -> Result<std::string> {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return make_error(describe(DesktopError{ec.message(), ec.value()}));
    return path_to_utf8(cwd);
  };
  system.exists = [](const std::string& path) {
    if (has_zero(path)) return false;  // the system would look at a shorter path
    std::error_code ec;
    const auto status = std::filesystem::status(path_from_utf8(path), ec);
    return !ec && std::filesystem::exists(status);
  };
  return system;
}

// One call on its way through the worker pool.
struct Task {
  platform::Desktop* desktop = nullptr;
  std::vector<const Scope*> scopes;  // owned by the application's authority
  std::shared_ptr<Responder> responder;
};

void answer(Responder& responder, const std::optional<DesktopError>& error) {
  if (error) return responder.fail(describe(*error));
  responder.ok(nullptr);
}

void open_url(const Task& task, const std::string& url, const std::optional<std::string>& with) {
  if (!OpenerScope::from(task.scopes).admits(OpenerScope::Form::Url, url, with))
    return task.responder->fail(url_refusal(url, with));
  if (has_zero(url)) return answer(*task.responder, kZeroCharacter);
  answer(*task.responder, task.desktop->open_uri(url, program_for(with)));
}

void open_path(const Task& task, const std::string& path, const std::optional<std::string>& with) {
  if (!OpenerScope::from(task.scopes).admits(OpenerScope::Form::Path, path, with))
    return task.responder->fail(path_refusal(path, with));
  if (has_zero(path)) return answer(*task.responder, kZeroCharacter);
  const PathSystem system = native_paths();
  std::string cwd;
  if (!path_from_utf8(path).is_absolute()) {
    auto current = system.current_dir();
    if (!current) return task.responder->fail(current.message());
    cwd = std::move(*current);
  }
  auto absolute = system.flavour == PathFlavour::Windows ? windows_absolute(path, cwd)
                                                         : posix_absolute(path, cwd);
  if (!absolute) return task.responder->fail(absolute.message());
  answer(*task.responder, task.desktop->open_path(*absolute, program_for(with)));
}

// One file manager request per folder. When no file manager answers, the folder itself opens
// with its default handler, nothing selected; a file manager that answers and refuses is left
// at that and the next folder goes on; a request that cannot be made (a path the Windows shell
// cannot name) refuses the call.
void reveal(const Task& task, const std::vector<std::string>& paths) {
  auto groups = group_by_folder(paths, native_paths());
  if (!groups) return task.responder->fail(groups.message());
  for (const FolderItems& group : *groups) {
    const ShowItemsOutcome shown = task.desktop->show_items(group.folder, group.items);
    if (shown.kind == ShowItemsOutcome::Kind::Failed) return task.responder->fail(shown.detail);
    if (shown.kind != ShowItemsOutcome::Kind::NoFileManager) continue;
    if (auto error = task.desktop->open_path(group.folder, std::nullopt)) {
      return task.responder->fail(describe(*error));
    }
  }
  task.responder->ok(nullptr);
}

using Work = std::function<void(const Task&)>;

// Binds the call's arguments into its work; no work when binding failed.
std::optional<Work> bind(Invocation& call, Args& args) {
  if (call.command == "open_url") {
    auto url = args.required<std::string>("url");
    auto with = args.optional<std::string>("with");
    return [url, with](const Task& task) { open_url(task, url, with); };
  }
  if (call.command == "open_path") {
    auto path = args.required<std::string>("path");
    auto with = args.optional<std::string>("with");
    return [path, with](const Task& task) { open_path(task, path, with); };
  }
  if (call.command == "reveal_item_in_dir") {
    auto paths = args.required<std::vector<std::string>>("paths");
    return [paths](const Task& task) {
      if (paths.empty()) return task.responder->ok(nullptr);
      reveal(task, paths);
    };
  }
  return std::nullopt;
}

class OpenerGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "opener"; }
  // Links meant for a new window go to the desktop's handler instead.
  std::optional<std::string> page_script() const override {
    return std::string(page_script::link_click);
  }

  bool handle(Invocation& call) override {
    Args args(call);
    std::optional<Work> work = bind(call, args);
    if (!work) return false;
    if (!args.ok()) return args.fail(call);

    Task task{&call.host->platform().desktop(), opener_scopes(call.host->authority(), call.access),
              std::make_shared<Responder>(std::move(call.responder))};
    run_on_worker(call.host->workers(), task.responder,
                  [task, work = std::move(*work)] { work(task); });
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_opener_group() {
  return std::make_unique<OpenerGroup>();
}

}  // namespace quillmar
