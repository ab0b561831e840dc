// Keyboard shortcut texts of menu items, e.g. "Shift + Alt + K", "CmdOrCtrl+Q", "F11",
// "Ctrl+-": modifiers first, then exactly one main key, joined by "+" with optional blanks.
// Names are matched without regard to case.
//
// Modifiers: Shift; Ctrl or Control; Alt or Option; Super, Cmd, Command or Meta (the logo
// key); CmdOrCtrl, CmdOrControl, CommandOrCtrl or CommandOrControl (Control on this platform).
// Keys: letters, digits, F1 to F24, the punctuation keys by character or name ("-" or Minus,
// "=" or Equal, "+" or Plus, ...), and named keys (Space, Enter, Escape, ArrowUp, PageDown,
// Numpad5, ...): see kAcceleratorKeys. Letters and digits may also be written KeyA and Digit1.
#pragma once

#include <span>
#include <string_view>

#include "platform/menu.h"
#include "support/result.h"

namespace quillmar {

// The names of the keys beyond letters, digits and F1 to F24, as a parsed accelerator names
// them (platform::Accelerator::key).
extern const std::span<const std::string_view> kAcceleratorKeys;

// The shortcut `text` stands for. The error says what is wrong, naming the part that is, e.g.
// `unknown key "Foo" in the accelerator "Ctrl+Foo"`.
Result<platform::Accelerator> parse_accelerator(std::string_view text);

}  // namespace quillmar
