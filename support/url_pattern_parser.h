// Parses a component's pattern string ("/books/:id(\\d+)?") into a part list, and writes a part
// list back as the normalised pattern string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quillmar::url_pattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // fixed text, or the regexp source for Regexp parts
  PartModifier modifier = PartModifier::None;
  std::string name;  // group name; digits for unnamed groups
  std::string prefix;
  std::string suffix;
};

// How a component splits into segments: the pathname uses "/" for both, the hostname uses "."
// as delimiter, every other component has neither. Each is empty or one ASCII character.
struct PatternOptions {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

inline PatternOptions default_options() {
  return {};
}
inline PatternOptions hostname_options() {
  return {".", "", false};
}
inline PatternOptions pathname_options() {
  return {"/", "/", false};
}

// Canonicalises a piece of fixed text for its component (or fails on text that can't be part
// of that component).
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const PatternOptions& options,
                                               const EncodingCallback& encode);

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// Backslash-escapes the characters that have a meaning in pattern strings.
std::string escape_pattern_string(std::string_view input);

std::string_view modifier_text(PartModifier modifier);

}  // namespace quillmar::url_pattern
