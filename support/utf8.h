// UTF-8 checks and repair: text from a page or a file may hold any bytes.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

bool is_valid_utf8(std::string_view bytes);

// Decodes as a browser does (each maximal invalid subsequence becomes one U+FFFD) and re-encodes,
// so the result is valid UTF-8 and equal to `bytes` when `bytes` was already valid.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace quillmar
