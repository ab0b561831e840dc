// Z85 (ZeroMQ RFC 32): binary to printable text, 4 bytes (big-endian) to 5 characters.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar {

// Fails unless the input length is a multiple of 4.
Result<std::string> z85_encode(std::string_view bytes);

// Fails unless the length is a multiple of 5, every character is in the alphabet and every
// group fits in 32 bits.
Result<std::string> z85_decode(std::string_view text);

}  // namespace quillmar
