/*
 * Turns a GDK key event into the key name and modifier flags that the core receives, trying fixed
 * names first, then function keys, then the character typed, and last GDK's own name.
 */
#include "platform/gtk/unhandled_keys.h"

#include <string>

namespace quillmar::platform::gtk {
namespace {

std::string key_name(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return "Enter";
    case GDK_KEY_Escape:
      return "Escape";
    case GDK_KEY_BackSpace:
      return "Backspace";
    case GDK_KEY_Tab:
      return "Tab";
    default:
      break;
  }
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F35) {
    // The keyvals are consecutive: F11 lies 10 above F1, which gives "F11".
    return "F" + std::to_string(keyval - GDK_KEY_F1 + 1);
  }
  if (const gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20) {
    // g_unichar_to_utf8 writes no terminator; the zeroed buffer supplies it.
    char utf8[8] = {};
    g_unichar_to_utf8(c, utf8);
    return utf8;
  }
  const char* name = gdk_keyval_name(keyval);
  return name ? name : "Unidentified";
}

}  // namespace

UnhandledKey unhandled_key_of(const GdkEventKey& event) {
  return {key_name(event.keyval), (event.state & GDK_MOD1_MASK) != 0,
          (event.state & GDK_CONTROL_MASK) != 0, (event.state & GDK_SHIFT_MASK) != 0,
          (event.state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0};
}

}  // namespace quillmar::platform::gtk
