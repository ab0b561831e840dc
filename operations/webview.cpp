// Each operation runs as a task on the worker pool and reads the web view on the main thread,
// which owns it, as the window group's read-only operations do (operations/window_task.h).
#include "operations/webview.h"

#include <string>
#include <vector>

#include "commands/binding.h"
#include "operations/window_task.h"

namespace quillmar {
namespace {

constexpr std::string_view kWebviewNotFound = "webview not found";

struct WebviewRef {
  std::string window_label;
  std::string label;
};

OrderedJson to_record(const WebviewRef& ref) {
  OrderedJson record;
  record["windowLabel"] = ref.window_label;
  record["label"] = ref.label;
  return record;
}

OrderedJson to_record(const std::vector<WebviewRef>& refs) {
  OrderedJson list = OrderedJson::array();
  for (const auto& ref : refs) list.push_back(to_record(ref));
  return list;
}

bool has_open_webview(const WindowEntry& entry) {
  return entry.native && entry.native->has_webview();
}

// The open web view labelled `label`, on the main thread.
std::shared_ptr<WindowEntry> find_webview(const CommandHost& host, std::string_view label) {
  for (auto& entry : host.windows()) {
    if (entry->webview_label == label && has_open_webview(*entry)) return entry;
  }
  return nullptr;
}

// Answers what `read` makes of the target web view's bounds.
template <class T>
void read_bounds(const Task& task, T (*read)(const platform::Rect&)) {
  read_on_main<T>(task, [host = task.host, target = task.target, read]() -> Result<T> {
    auto entry = live_window(*host, target);
    if (!entry || !entry->native->has_webview()) return make_error(std::string(kWebviewNotFound));
    auto bounds = entry->native->webview_bounds();
    if (!bounds) return runtime_error(bounds.error());
    return read(*bounds);
  });
}

void all_webviews(const Task& task) {
  read_on_main<std::vector<WebviewRef>>(task, [host = task.host] {
    std::vector<WebviewRef> refs;
    for (const auto& entry : host->windows()) {
      if (has_open_webview(*entry)) refs.push_back({entry->label, entry->webview_label});
    }
    return Result<std::vector<WebviewRef>>(std::move(refs));
  });
}

class WebviewGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "webview"; }

  // `internal_toggle_devtools` is not recognised: the launcher keeps the developer tools off.
  bool handle(Invocation& call) override {
    Work work;
    if (call.command == "get_all_webviews") {
      spawn_task(call, {}, all_webviews);
      return true;
    }
    if (call.command == "webview_position") {
      work = [](const Task& task) {
        read_bounds<platform::PhysicalPosition>(task,
                                                [](const platform::Rect& r) { return r.position; });
      };
    } else if (call.command == "webview_size") {
      work = [](const Task& task) {
        read_bounds<platform::PhysicalSize>(task, [](const platform::Rect& r) { return r.size; });
      };
    } else {
      return false;
    }

    Args args(call);
    auto label = args.optional<std::string>("label");
    if (!args.ok()) return args.fail(call);
    spawn_for_label(call, label, find_webview, kWebviewNotFound, std::move(work));
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_webview_group() {
  return std::make_unique<WebviewGroup>();
}

}  // namespace quillmar
