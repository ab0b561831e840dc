// The operating system's cryptographic random source.
#pragma once

#include <cstdint>
#include <span>

#include "support/result.h"

namespace quillmar::platform {

Result<void> os_random_bytes(std::span<uint8_t> out);

}  // namespace quillmar::platform
