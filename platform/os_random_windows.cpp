#include "platform/os_random.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <string>

namespace quillmar::platform {

Result<void> os_random_bytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // The length is a ULONG: draw large requests in pieces.
    const auto piece = static_cast<ULONG>(std::min<size_t>(out.size() - done, 1u << 30));
    const NTSTATUS status =
        BCryptGenRandom(nullptr, out.data() + done, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
      return make_error(std::string("BCryptGenRandom failed: status ") + code);
    }
    done += piece;
  }
  return {};
}

}  // namespace quillmar::platform
