// Shortcut texts of menu items, and labels in the toolkit's mnemonic form.
#include <gtest/gtest.h>

#include "operations/accelerator.h"
#include "platform/menu.h"

namespace quillmar {
namespace {

using platform::Accelerator;
// The | of two uint8_t values is an int. As these are constexpr, kShift | kAlt stays a constant,
// which brace initialisation accepts into a narrower field when the value fits.
constexpr uint8_t kShift = platform::kModShift;
constexpr uint8_t kCtrl = platform::kModControl;
constexpr uint8_t kAlt = platform::kModAlt;
constexpr uint8_t kSuper = platform::kModSuper;

// Modifiers may be spelt in several ways and in mixed case, but the main key comes back under one
// canonical name: z as Z, Return as Enter, Up as ArrowUp, KeyW as W.
TEST(Accelerator, ParsesModifiersAndOneMainKey) {
  struct Case {
    const char* text;
    Accelerator parsed;
  };
  // A final plus is the key itself when a separator stands before it: Ctrl++ gives Plus, whereas
  // Ctrl+ is refused below. A repeated modifier sets the same bit again, so Ctrl+Ctrl+A equals
  // Ctrl+A.
  const Case cases[] = {
      {"Shift + Alt + K", {kShift | kAlt, "K"}},
      {"CmdOrCtrl+Q", {kCtrl, "Q"}},
      {"CommandOrControl+Shift+z", {kCtrl | kShift, "Z"}},
      {"ctrl+alt+delete", {kCtrl | kAlt, "Delete"}},
      {"Super+Space", {kSuper, "Space"}},
      {"Cmd+Option+I", {kSuper | kAlt, "I"}},
      {"F11", {0, "F11"}},
      {"Alt+F24", {kAlt, "F24"}},
      {"Control+1", {kCtrl, "1"}},
      {"Ctrl+Digit0", {kCtrl, "0"}},
      {"Ctrl+KeyW", {kCtrl, "W"}},
      {"Ctrl+-", {kCtrl, "Minus"}},
      {"Ctrl+=", {kCtrl, "Equal"}},
      {"Ctrl++", {kCtrl, "Plus"}},
      {"Ctrl + +", {kCtrl, "Plus"}},
      {"Ctrl+Plus", {kCtrl, "Plus"}},
      {"Ctrl+,", {kCtrl, "Comma"}},
      {"Ctrl+/", {kCtrl, "Slash"}},
      {"Ctrl+[", {kCtrl, "BracketLeft"}},
      {"Ctrl+`", {kCtrl, "Backquote"}},
      {"Shift+Tab", {kShift, "Tab"}},
      {"Ctrl+Return", {kCtrl, "Enter"}},
      {"Esc", {0, "Escape"}},
      {"Alt+Up", {kAlt, "ArrowUp"}},
      {"Ctrl+PageDown", {kCtrl, "PageDown"}},
      {"Ctrl+Numpad5", {kCtrl, "Numpad5"}},
      {"  Meta + a  ", {kSuper, "A"}},
      {"Ctrl+Ctrl+A", {kCtrl, "A"}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.message();
    EXPECT_EQ(*parsed, c.parsed) << c.text;
  }
}

TEST(Accelerator, SaysWhatIsWrongWithATextItRefuses) {
  struct Case {
    const char* text;
    const char* error;
  };
  // F24 parses above, but F25, F0 and the zero-padded F01 are unknown keys. For A+B the message
  // names A, the key that stands too early.
  const Case cases[] = {
      {"", "the accelerator is empty"},
      {"   ", "the accelerator is empty"},
      {"Ctrl+", "the accelerator \"Ctrl+\" has no main key"},
      {"Ctrl+Shift", "the accelerator \"Ctrl+Shift\" has no main key after the modifier \"Shift\""},
      {"Ctrl++A", "the accelerator \"Ctrl++A\" has an empty part"},
      {"A+B", "the accelerator \"A+B\" has more than one main key: \"A\" must come last"},
      {"Ctrl+Banana", "unknown key \"Banana\" in the accelerator \"Ctrl+Banana\""},
      {"Hyper+A", "unknown modifier \"Hyper\" in the accelerator \"Hyper+A\""},
      {"F0", "unknown key \"F0\" in the accelerator \"F0\""},
      {"F25", "unknown key \"F25\" in the accelerator \"F25\""},
      {"F01", "unknown key \"F01\" in the accelerator \"F01\""},
      {"Ctrl+é", "unknown key \"é\" in the accelerator \"Ctrl+é\""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.message(), c.error) << c.text;
  }
}

// The listed names must be fixed points of the parser. An alias added to the list would fail here:
// Esc parses, but to Escape.
TEST(Accelerator, EveryNamedKeyParsesToItself) {
  for (std::string_view key : kAcceleratorKeys) {
    auto parsed = parse_accelerator(key);
    ASSERT_TRUE(parsed.ok()) << key;
    EXPECT_EQ(parsed->key, key);
  }
}

// An underscore marks the mnemonic in the toolkit's form, so a literal one is doubled. That is why
// &_x gives __x, a literal underscore and no mnemonic. A trailing & has nothing to mark and stays.
TEST(MenuLabel, MnemonicsTakeTheToolkitsForm) {
  struct Case {
    const char* text;
    const char* label;
  };
  const Case cases[] = {
      {"&File", "_File"},
      {"Save &As", "Save _As"},
      {"Fish && Chips", "Fish & Chips"},
      {"snake_case", "snake__case"},
      {"&_x", "__x"},
      {"Trailing &", "Trailing &"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::underscore_mnemonics(c.text), c.label) << c.text;
  }
}

}  // namespace
}  // namespace quillmar
