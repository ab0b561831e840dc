// The system's cryptographic random source on Windows (the POSIX build has its own).
#include "platform/os_random.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"

namespace quillmar::platform {

Result<void> os_random_bytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(out.size() - done, 0x7FFFFFFF));
    const NTSTATUS status =
        BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      return make_error("BCryptGenRandom failed: NTSTATUS " +
                        std::to_string(static_cast<unsigned long>(status)));
    }
    done += chunk;
  }
  return {};
}

}  // namespace quillmar::platform
