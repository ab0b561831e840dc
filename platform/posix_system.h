// What the running POSIX system says about the user's folders and the program.
#pragma once

#include <string>

#include "platform/xdg_folders.h"
#include "support/result.h"

namespace quillmar::platform {

// The environment, the password database and the file system of this process.
XdgSystem posix_system();
// The current directory, or the system's description of why it cannot be read.
Result<std::string> posix_current_dir();

}  // namespace quillmar::platform
