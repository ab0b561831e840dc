// Hands a script for a page to the main thread, from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;

// Told on the main thread whether the page ran the script (fails when the window or its web
// view is gone, or the web view refused the script).
using ScriptDone = std::function<void(Result<void>)>;

// Runs `script` in the page of `window` on the main thread, after everything posted before it.
// Holds the window weakly: a window destroyed in the meantime drops the script quietly. Answers
// false, and drops the script, when the main loop has ended.
bool run_in_page(platform::EventLoop& loop, std::weak_ptr<WindowEntry> window, std::string script,
                 ScriptDone done = {});

}  // namespace quillmar
