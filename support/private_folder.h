// Folders that hold the player's own data (logins, cookies, saves, the engine's cache): made with
// their parents, and readable by the player alone. A folder that already exists is tightened, so
// that one made open by an earlier version is closed on the next start.
#pragma once

#include <filesystem>

#include "support/result.h"

namespace quillmar {

// On POSIX systems the folder (not its parents, which are the user's own) ends up 0700. On
// Windows the user's local application data is already the user's alone, and the call only
// keeps the folder writable.
Result<void> make_private_folder(const std::filesystem::path& folder);

}  // namespace quillmar
