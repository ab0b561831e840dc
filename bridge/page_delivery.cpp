#include "bridge/page_delivery.h"

#include "app/window_entry.h"

namespace quillmar {

bool run_in_page(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window, std::string script,
                 ScriptDone done) {
  return loop.post(
      [window = std::move(window), script = std::move(script), done = std::move(done)]() mutable {
        auto entry = window.lock();
        Result<void> ran = make_error("the web view is gone");
        if (entry && entry->native && entry->native->has_webview()) {
          ran = entry->native->evaluate_script(std::move(script));
        }
        if (done) done(std::move(ran));
      });
}

}  // namespace quillmar
