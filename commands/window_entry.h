// A window the application owns. Work that outlives a call holds a weak_ptr to it, never a
// raw pointer: the window may be gone by the time the work comes back to the main thread.
#pragma once

#include <memory>
#include <string>

#include "commands/resource_table.h"
#include "platform/platform.h"

namespace quillmar {

class MenuNode;
class PageRecovery;

struct WindowEntry {
  std::string label;          // the window's label
  std::string webview_label;  // its one web view's label (the same here)
  std::string origin_text;    // the origin of the web view's configured URL
  std::unique_ptr<platform::Window> native;
  // What pages created and have not closed: the web view's objects, and the window's. Both go
  // with the window; the web view's also when the page closes the web view.
  ResourceTable webview_resources;
  ResourceTable window_resources;
  // Menus the window shows (main thread): its own menu bar, and the last context menu opened,
  // kept so that its items still answer after the page closed them.
  std::shared_ptr<MenuNode> window_menu;
  std::shared_ptr<MenuNode> popup_menu;
  // Keeps the window from showing a dead screen; goes before the window it uses.
  std::shared_ptr<PageRecovery> recovery;
};

}  // namespace quillmar
