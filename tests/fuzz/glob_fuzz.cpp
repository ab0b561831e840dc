// Glob patterns from any bytes against any text. Input: the pattern, a newline, then the text.
// A pattern is compiled exactly when no error is found in it; a compiled pattern answers every
// text, and for patterns made of literals, `?` and single `*` the answer must agree with a
// plain dynamic-programming matcher (the compiled matcher backtracks to the latest wildcard
// only, which this checks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "support/code_points.h"
#include "support/glob.h"

namespace {

bool simple_pattern(const std::vector<char32_t>& pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == U'[') return false;
    if (pattern[i] == U'*' && i + 1 < pattern.size() && pattern[i + 1] == U'*') return false;
  }
  return true;
}

// matched[j]: the pattern read so far matches the first j characters of the text.
bool reference_match(const std::vector<char32_t>& pattern, const std::vector<char32_t>& text) {
  std::vector<bool> matched(text.size() + 1, false);
  matched[0] = true;
  for (char32_t p : pattern) {
    std::vector<bool> next(text.size() + 1, false);
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (p == U'*') {
        next[j] = matched[j] || (j > 0 && next[j - 1]);
      } else if (j > 0) {
        next[j] = matched[j - 1] && (p == U'?' || p == text[j - 1]);
      }
    }
    matched.swap(next);
  }
  return matched[text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view text =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  const auto glob = quillmar::Glob::compile(pattern);
  if (glob.ok() == quillmar::find_glob_error(pattern).has_value()) std::abort();
  if (!glob) return 0;
  const bool matched = glob->matches(text);
  const auto pattern_chars = quillmar::decode_utf8_lenient(pattern);
  if (simple_pattern(pattern_chars) &&
      matched != reference_match(pattern_chars, quillmar::decode_utf8_lenient(text))) {
    std::abort();
  }
  return 0;
}
