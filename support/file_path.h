// File system paths from and to the UTF-8 text the core carries them in. A narrow string given to
// std::filesystem is read in the system's own encoding: on Windows that is not UTF-8 (MinGW's
// library takes it byte by byte), so "café" would name another file. These read and write UTF-8
// on every system; on POSIX systems the bytes pass through unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar {

// Text that is not valid UTF-8 cannot name a file on a system whose names are UTF-16: there each
// broken sequence becomes U+FFFD, so the path names no file rather than a wrong one.
std::filesystem::path path_from_utf8(std::string_view text);

// Fails only where the system's name has no UTF-8 form (a lone surrogate in a Windows name).
Result<std::string> path_to_utf8(const std::filesystem::path& path);

}  // namespace quillmar
