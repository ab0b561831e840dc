// Key presses the page left to the window. The engine hands a key event to the page first; one
// the page did not handle (no preventDefault) it dispatches again through the web view's
// widgets, where the window sees it: what the core may then give a meaning (F11, Alt+Enter).
#pragma once

#include <gtk/gtk.h>

#include "platform/window_events.h"

namespace quillmar::platform::gtk {

// The key as KeyboardEvent.key names it, with the modifiers held.
UnhandledKey unhandled_key_of(const GdkEventKey& event);

}  // namespace quillmar::platform::gtk
