// Brotli (RFC 7932) decompression, for the embedded front-end files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar {

// Generous for the embedded files, small enough that a hostile stream cannot exhaust memory.
inline constexpr std::size_t kBrotliDefaultMaxOutput = std::size_t{64} << 20;

// Decompresses one complete stream. Fails on corrupt or truncated input, on bytes after the
// stream's end, and when the output would exceed `max_output` bytes.
Result<std::string> brotli_decompress(std::string_view compressed,
                                      std::size_t max_output = kBrotliDefaultMaxOutput);

}  // namespace quillmar
