// What a backend reports of its windows and their web views. Backends only report; the core
// decides which pages hear of it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/geometry.h"

namespace quillmar::platform {

// The client area changed size.
struct Resized {
  PhysicalSize inner_size;
};
// The window moved: the frame's top-left corner.
struct Moved {
  PhysicalPosition position;
};
struct FocusChanged {
  bool focused = false;
};
struct ScaleChanged {
  double scale_factor = 1.0;
  PhysicalSize inner_size;
};
// The desktop's light or dark preference, as it applies to the window.
struct ThemeChanged {
  Theme theme = Theme::Light;
};

enum class DragPhase { Enter, Over, Drop, Leave };
// Whether the web view itself or its window saw the drag.
enum class DragSource { Webview, Window };
// Files dragged from elsewhere over the web view. Paths are local file paths (Enter and Drop);
// the position is in physical pixels from the web view's top-left corner (not for Leave).
struct Drag {
  DragPhase phase = DragPhase::Enter;
  DragSource source = DragSource::Webview;
  std::vector<std::string> paths;
  PhysicalPosition position;
};

// A key press that the page left to the window: it did not call preventDefault on it. `key`
// names the key as KeyboardEvent.key names it ("F11", "Enter", "a"); the modifiers are those
// held with it. Only the core gives such a key a meaning; pages hear nothing more of it.
struct UnhandledKey {
  std::string key;
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool super = false;
};

// The window manager minimised the window or brought it back, or it entered or left full screen.
struct ShownStateChanged {
  bool fullscreen = false;
  bool minimized = false;
};
// The page started or stopped playing sound.
struct MediaPlayingChanged {
  bool playing = false;
};

using WindowEvent = std::variant<Resized, Moved, FocusChanged, ScaleChanged, ThemeChanged, Drag,
                                 UnhandledKey, ShownStateChanged, MediaPlayingChanged>;

}  // namespace quillmar::platform
