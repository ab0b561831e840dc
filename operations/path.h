// The `path` command group: the user's standard folders, and text operations on file paths with
// the system's rules.
#pragma once

#include <memory>

#include "commands/command.h"
#include "operations/path_flavour.h"

namespace quillmar {

// With the path rules of the system this build runs on.
std::unique_ptr<CommandGroup> make_path_group();
// With the given rules (tests of the other system's flavour).
std::unique_ptr<CommandGroup> make_path_group(const paths::Flavour& flavour);

}  // namespace quillmar
