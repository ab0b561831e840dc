/*
 * Turns a shortcut text into modifier flags and one canonical key name. parse_accelerator() sets
 * aside a main key written "+", splits the rest at the plus signs, then looks up every token but
 * the last with modifier() and the last with key(). Both search fixed tables, ignoring ASCII case,
 * and answer nothing for an unknown token, which the parser turns into an error naming it.
 */
#include "operations/accelerator.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace quillmar {
namespace {

using platform::Accelerator;

// Folds A to Z only, independently of the locale; bytes outside ASCII must be equal as they are.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One spelling of a modifier and the flag it sets; several spellings may share a flag.
struct Name {
  std::string_view name;
  uint8_t bit;
};

constexpr std::array kModifiers = {
    Name{"Shift", platform::kModShift},
    Name{"Ctrl", platform::kModControl},
    Name{"Control", platform::kModControl},
    Name{"Alt", platform::kModAlt},
    Name{"Option", platform::kModAlt},
    Name{"Super", platform::kModSuper},
    Name{"Cmd", platform::kModSuper},
    Name{"Command", platform::kModSuper},
    Name{"Meta", platform::kModSuper},
    // The primary shortcut modifier of the platform: Control outside macOS.
    Name{"CmdOrCtrl", platform::kModControl},
    Name{"CmdOrControl", platform::kModControl},
    Name{"CommandOrCtrl", platform::kModControl},
    Name{"CommandOrControl", platform::kModControl},
};

std::optional<uint8_t> modifier(std::string_view token) {
  for (const auto& m : kModifiers) {
    if (equal_ignoring_case(token, m.name)) return m.bit;
  }
  return std::nullopt;
}

// Canonical key names, then the other ways to write them.
struct KeyName {
  // The spelling a parsed accelerator carries, whichever alias was typed: both "Esc" and "escape"
  // give "Escape".
  std::string_view canonical;
  // Slots left out of an entry are empty views, which key() skips. A third alias needs a larger
  // array.
  std::array<std::string_view, 2> aliases;
};

constexpr std::array kKeys = {
    KeyName{"Minus", {"-"}},
    KeyName{"Equal", {"="}},
    KeyName{"Plus", {"+"}},
    KeyName{"BracketLeft", {"["}},
    KeyName{"BracketRight", {"]"}},
    KeyName{"Backslash", {"\\"}},
    KeyName{"Semicolon", {";"}},
    KeyName{"Quote", {"'"}},
    KeyName{"Comma", {","}},
    KeyName{"Period", {"."}},
    KeyName{"Slash", {"/"}},
    KeyName{"Backquote", {"`"}},
    KeyName{"Space", {" "}},
    KeyName{"Tab", {}},
    KeyName{"Enter", {"Return"}},
    KeyName{"Escape", {"Esc"}},
    KeyName{"Backspace", {}},
    KeyName{"Delete", {"Del"}},
    KeyName{"Insert", {"Ins"}},
    KeyName{"Home", {}},
    KeyName{"End", {}},
    KeyName{"PageUp", {}},
    KeyName{"PageDown", {}},
    KeyName{"ArrowUp", {"Up"}},
    KeyName{"ArrowDown", {"Down"}},
    KeyName{"ArrowLeft", {"Left"}},
    KeyName{"ArrowRight", {"Right"}},
    KeyName{"PrintScreen", {}},
    KeyName{"Pause", {}},
    KeyName{"ContextMenu", {}},
    KeyName{"Numpad0", {}},
    KeyName{"Numpad1", {}},
    KeyName{"Numpad2", {}},
    KeyName{"Numpad3", {}},
    KeyName{"Numpad4", {}},
    KeyName{"Numpad5", {}},
    KeyName{"Numpad6", {}},
    KeyName{"Numpad7", {}},
    KeyName{"Numpad8", {}},
    KeyName{"Numpad9", {}},
    KeyName{"NumpadAdd", {}},
    KeyName{"NumpadSubtract", {}},
    KeyName{"NumpadMultiply", {}},
    KeyName{"NumpadDivide", {}},
    KeyName{"NumpadDecimal", {}},
    KeyName{"NumpadEnter", {}},
    KeyName{"AudioVolumeUp", {}},
    KeyName{"AudioVolumeDown", {}},
    KeyName{"AudioVolumeMute", {}},
    KeyName{"MediaPlayPause", {}},
    KeyName{"MediaStop", {}},
    KeyName{"MediaTrackNext", {}},
    KeyName{"MediaTrackPrevious", {}},
};

// The canonical names alone, gathered at compile time into static storage, because
// kAcceleratorKeys is a span and needs an array that outlives it. A new row in kKeys shows up here
// by itself.
constexpr auto kKeyNames = [] {
  std::array<std::string_view, kKeys.size()> names{};
  for (size_t i = 0; i < kKeys.size(); ++i) names[i] = kKeys[i].canonical;
  return names;
}();

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The canonical name of a main key, or nothing if the token is none. Short forms are tried first,
// then the table. The token must already be trimmed.
std::optional<std::string> key(std::string_view token) {
  if (token.size() == 1 && is_letter(token[0])) {
    // Letters come out as capitals, so "k" and "K" give the same key.
    return std::string(1, char(token[0] >= 'a' ? token[0] - 'a' + 'A' : token[0]));
  }
  if (token.size() == 1 && is_digit(token[0])) return std::string(token);
  if (token.size() == 4 && equal_ignoring_case(token.substr(0, 3), "Key") && is_letter(token[3])) {
    // "KeyA" becomes "A", which the single-letter case above answers, so this recurses once at
    // most.
    return key(token.substr(3));
  }
  if (token.size() == 6 && equal_ignoring_case(token.substr(0, 5), "Digit") && is_digit(token[5])) {
    return std::string(token.substr(5));
  }
  // A token of two or three characters starting with F is decided here and never reaches the
  // table, so a short key name with that initial would have to be tested earlier.
  if (token.size() >= 2 && token.size() <= 3 && (token[0] == 'F' || token[0] == 'f')) {
    int n = 0;
    for (char c : token.substr(1)) {
      if (!is_digit(c)) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // "f12" gives n = 12 and the name "F12". "F25" is out of range, and "F05" is refused for its
    // leading zero although n is 5.
    if (n >= 1 && n <= 24 && token[1] != '0') {
      std::string name = "F";
      name += std::to_string(n);
      return name;
    }
    return std::nullopt;
  }
  for (const auto& k : kKeys) {
    if (equal_ignoring_case(token, k.canonical)) return std::string(k.canonical);
    for (std::string_view alias : k.aliases) {
      // The empty check keeps an unused slot from matching an empty token.
      if (!alias.empty() && equal_ignoring_case(token, alias)) return std::string(k.canonical);
    }
  }
  return std::nullopt;
}

}  // namespace

const std::span<const std::string_view> kAcceleratorKeys(kKeyNames);

Result<Accelerator> parse_accelerator(std::string_view text) {
  std::string_view rest = trim(text);
  if (rest.empty()) return make_error("the accelerator is empty");

  // The main key may itself be "+": a "+" at the end, alone or right after the joining one.
  std::optional<std::string_view> last;
  // "Ctrl++" leaves "Ctrl+" before the final sign, so the main key is "+" and rest becomes "Ctrl".
  // "Ctrl+" leaves "Ctrl", which does not end in a plus: the sign is then a joining one, and the
  // split below yields an empty last token.
  if (rest.back() == '+') {
    std::string_view before = trim(rest.substr(0, rest.size() - 1));
    if (before.empty() || before.back() == '+') {
      last = "+";
      rest = before.empty() ? before : trim(before.substr(0, before.size() - 1));
    }
  }

  std::vector<std::string_view> tokens;
  // Skipped when the text was just "+": splitting the empty rest would put an empty token before
  // the key.
  if (!rest.empty() || !last) {
    size_t start = 0;
    for (;;) {
      size_t plus = rest.find('+', start);
      // For the last part plus is npos; the count is then larger than what remains, and substr
      // stops at the end of the text.
      tokens.push_back(trim(rest.substr(start, plus - start)));
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
  }
  if (last) tokens.push_back(*last);

  Accelerator accelerator;
  // Stops before the last token, which is the main key. In "Shift + Alt + K" this loop takes Shift
  // and Alt.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::string_view token = tokens[i];
    if (token.empty()) {
      return make_error(fmt::format("the accelerator \"{}\" has an empty part", text));
    }
    if (auto bit = modifier(token)) {
      // Flags are or-ed together, so order does not matter and a repeated modifier changes
      // nothing.
      accelerator.modifiers |= *bit;
    } else if (key(token)) {
      // A valid key in a modifier's place gets its own message: "A+B" reports "A" as misplaced,
      // not as an unknown modifier.
      return make_error(fmt::format(
          "the accelerator \"{}\" has more than one main key: \"{}\" must come last", text, token));
    } else {
      return make_error(
          fmt::format("unknown modifier \"{}\" in the accelerator \"{}\"", token, text));
    }
  }
  // There is at least one token here: either the split pushed one or the "+" key was added.
  std::string_view main = tokens.back();
  if (main.empty()) {
    return make_error(fmt::format("the accelerator \"{}\" has no main key", text));
  }
  // Tested before key(), so that "Ctrl+Shift" reports a missing main key instead of an unknown key
  // "Shift".
  if (modifier(main)) {
    return make_error(fmt::format(
        "the accelerator \"{}\" has no main key after the modifier \"{}\"", text, main));
  }
  auto parsed = key(main);
  if (!parsed)
    return make_error(fmt::format("unknown key \"{}\" in the accelerator \"{}\"", main, text));
  accelerator.key = std::move(*parsed);
  return accelerator;
}

}  // namespace quillmar
