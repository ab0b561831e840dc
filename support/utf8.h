// UTF-8 checks and repair: text from a page or a file may hold any bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

bool is_valid_utf8(std::string_view bytes);

// Length (1 to 4) of the valid UTF-8 sequence starting at byte `i`, or 0 when none starts there.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i);

// Decodes as a browser does (each maximal invalid subsequence becomes one U+FFFD) and re-encodes,
// so the result is valid UTF-8 and equal to `bytes` when `bytes` was already valid.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace quillmar
