/*
 * Translates parsed shortcuts into the two forms Windows needs, an accelerator-table entry and a
 * menu label, and applies a window's table to key messages. Both translations share kNamedKeys,
 * but the entry tries plain keys first and the label tries named keys first; the two sets do not
 * overlap. The table travels as a window property: set_window_shortcuts stores the handle and
 * translate_window_shortcut fetches it again for each key press.
 */
#include "platform/win32/keyboard_shortcuts.h"

#include <array>
#include <string_view>

namespace quillmar::platform::win32 {
namespace {

constexpr wchar_t kShortcutsProperty[] = L"QuillmarShortcuts";

struct NamedKey {
  std::string_view name;  // as the shortcut parser names the key
  WORD vk;
  const wchar_t* label;  // as Windows menus write it
};

// "Plus" is the key that carries "=" and "+" on US layouts (the "+" of the number pad is
// NumpadAdd). Accelerator tables cannot tell the number pad's Enter from the main one.
constexpr std::array kNamedKeys = {
    NamedKey{"Minus", VK_OEM_MINUS, L"-"},
    NamedKey{"Equal", VK_OEM_PLUS, L"="},
    NamedKey{"Plus", VK_OEM_PLUS, L"+"},
    NamedKey{"BracketLeft", VK_OEM_4, L"["},
    NamedKey{"BracketRight", VK_OEM_6, L"]"},
    NamedKey{"Backslash", VK_OEM_5, L"\\"},
    NamedKey{"Semicolon", VK_OEM_1, L";"},
    NamedKey{"Quote", VK_OEM_7, L"'"},
    NamedKey{"Comma", VK_OEM_COMMA, L","},
    NamedKey{"Period", VK_OEM_PERIOD, L"."},
    NamedKey{"Slash", VK_OEM_2, L"/"},
    NamedKey{"Backquote", VK_OEM_3, L"`"},
    NamedKey{"Space", VK_SPACE, L"Space"},
    NamedKey{"Tab", VK_TAB, L"Tab"},
    NamedKey{"Enter", VK_RETURN, L"Enter"},
    NamedKey{"Escape", VK_ESCAPE, L"Esc"},
    NamedKey{"Backspace", VK_BACK, L"Backspace"},
    NamedKey{"Delete", VK_DELETE, L"Del"},
    NamedKey{"Insert", VK_INSERT, L"Ins"},
    NamedKey{"Home", VK_HOME, L"Home"},
    NamedKey{"End", VK_END, L"End"},
    NamedKey{"PageUp", VK_PRIOR, L"PgUp"},
    NamedKey{"PageDown", VK_NEXT, L"PgDn"},
    NamedKey{"ArrowUp", VK_UP, L"Up"},
    NamedKey{"ArrowDown", VK_DOWN, L"Down"},
    NamedKey{"ArrowLeft", VK_LEFT, L"Left"},
    NamedKey{"ArrowRight", VK_RIGHT, L"Right"},
    NamedKey{"PrintScreen", VK_SNAPSHOT, L"PrtScn"},
    NamedKey{"Pause", VK_PAUSE, L"Pause"},
    NamedKey{"ContextMenu", VK_APPS, L"Menu"},
    NamedKey{"Numpad0", VK_NUMPAD0, L"Num 0"},
    NamedKey{"Numpad1", VK_NUMPAD1, L"Num 1"},
    NamedKey{"Numpad2", VK_NUMPAD2, L"Num 2"},
    NamedKey{"Numpad3", VK_NUMPAD3, L"Num 3"},
    NamedKey{"Numpad4", VK_NUMPAD4, L"Num 4"},
    NamedKey{"Numpad5", VK_NUMPAD5, L"Num 5"},
    NamedKey{"Numpad6", VK_NUMPAD6, L"Num 6"},
    NamedKey{"Numpad7", VK_NUMPAD7, L"Num 7"},
    NamedKey{"Numpad8", VK_NUMPAD8, L"Num 8"},
    NamedKey{"Numpad9", VK_NUMPAD9, L"Num 9"},
    NamedKey{"NumpadAdd", VK_ADD, L"Num +"},
    NamedKey{"NumpadSubtract", VK_SUBTRACT, L"Num -"},
    NamedKey{"NumpadMultiply", VK_MULTIPLY, L"Num *"},
    NamedKey{"NumpadDivide", VK_DIVIDE, L"Num /"},
    NamedKey{"NumpadDecimal", VK_DECIMAL, L"Num ."},
    NamedKey{"NumpadEnter", VK_RETURN, L"Num Enter"},
    NamedKey{"AudioVolumeUp", VK_VOLUME_UP, L"Volume Up"},
    NamedKey{"AudioVolumeDown", VK_VOLUME_DOWN, L"Volume Down"},
    NamedKey{"AudioVolumeMute", VK_VOLUME_MUTE, L"Mute"},
    NamedKey{"MediaPlayPause", VK_MEDIA_PLAY_PAUSE, L"Play/Pause"},
    NamedKey{"MediaStop", VK_MEDIA_STOP, L"Stop"},
    NamedKey{"MediaTrackNext", VK_MEDIA_NEXT_TRACK, L"Next Track"},
    NamedKey{"MediaTrackPrevious", VK_MEDIA_PREV_TRACK, L"Previous Track"},
};

// A letter, digit or function key: its virtual-key code, which is also its label's basis.
WORD plain_key(std::string_view key) {
  // Upper case alone is accepted, because the code of a lower-case letter means another key: 'a'
  // is 0x61, which is VK_NUMPAD1.
  if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
    return static_cast<WORD>(key[0]);  // the virtual-key codes of letters and digits
  }
  // "F" by itself was taken as a letter above. "F12" gives n = 12 and so VK_F1 + 11; "F0" and
  // "F25" fall outside the range and end as 0.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    unsigned n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + unsigned(c - '0');
    }
    if (n >= 1 && n <= 24) return static_cast<WORD>(VK_F1 + (n - 1));
  }
  // Zero is no virtual-key code, so callers can read it as "not a plain key".
  return 0;
}

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown name.
const NamedKey* named_key(std::string_view key) {
  for (const auto& named : kNamedKeys) {
    if (named.name == key) return &named;
  }
  return nullptr;
}

}  // namespace

std::optional<ACCEL> accelerator_entry(const Accelerator& shortcut, WORD command) {
  // Refused rather than ignored: an entry without the logo key would fire on the shorter
  // combination.
  if (shortcut.modifiers & kModSuper) return std::nullopt;
  WORD vk = plain_key(shortcut.key);
  if (!vk) {
    const NamedKey* named = named_key(shortcut.key);
    if (!named) return std::nullopt;
    vk = named->vk;
  }
  ACCEL entry{};
  // FVIRTKEY makes the system read entry.key as a virtual-key code instead of a character, which
  // the codes found above rely on.
  entry.fVirt = FVIRTKEY;
  if (shortcut.modifiers & kModShift) entry.fVirt |= FSHIFT;
  if (shortcut.modifiers & kModControl) entry.fVirt |= FCONTROL;
  if (shortcut.modifiers & kModAlt) entry.fVirt |= FALT;
  entry.key = vk;
  entry.cmd = command;
  return entry;
}

std::wstring shortcut_label(const Accelerator& shortcut) {
  std::wstring label;
  // The modifiers come in this fixed order, whatever the order of their bits: Control and Alt with
  // "PageUp" give "Ctrl+Alt+PgUp".
  if (shortcut.modifiers & kModSuper) label += L"Win+";
  if (shortcut.modifiers & kModControl) label += L"Ctrl+";
  if (shortcut.modifiers & kModAlt) label += L"Alt+";
  if (shortcut.modifiers & kModShift) label += L"Shift+";
  // Looked up by name, not by virtual-key code, since Enter and NumpadEnter share VK_RETURN but
  // have different labels.
  if (const NamedKey* named = named_key(shortcut.key)) {
    label += named->label;
  } else {
    label.append(shortcut.key.begin(), shortcut.key.end());  // A-Z, 0-9, F1-F24: ASCII
  }
  return label;
}

void set_window_shortcuts(HWND window, HACCEL table) {
  if (!window) return;
  if (table) {
    SetPropW(window, kShortcutsProperty, table);
  } else {
    RemovePropW(window, kShortcutsProperty);
  }
}

bool translate_window_shortcut(MSG& msg) {
  // Key presses made while Alt is held arrive as WM_SYSKEYDOWN, so both messages count. Messages
  // posted to the thread have no window and are passed over.
  if (!msg.hwnd || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  // The focus is often in a child window, while the property sits on the top-level one.
  HWND window = GetAncestor(msg.hwnd, GA_ROOT);
  auto table = static_cast<HACCEL>(GetPropW(window, kShortcutsProperty));
  // The command goes to the top-level window as WM_COMMAND with 1 in the high word, which
  // NativeWindow::handle accepts. A window without a table takes no key.
  return table && TranslateAcceleratorW(window, table, &msg) != 0;
}

}  // namespace quillmar::platform::win32
