// A window the application owns. Work that outlives a call holds a weak_ptr to it, never a
// raw pointer: the window may be gone by the time the work comes back to the main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace quillmar {

class PageRecovery;

struct WindowEntry {
  std::string label;          // the window's label
  std::string webview_label;  // its one web view's label (the same here)
  std::string origin_text;    // the origin of the web view's configured URL
  std::unique_ptr<platform::Window> native;
  // Keeps the window from showing a dead screen; goes before the window it uses.
  std::shared_ptr<PageRecovery> recovery;
};

}  // namespace quillmar
