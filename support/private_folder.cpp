/*
 * Creates the folder and its parents, then sets its mode in a separate step, because
 * create_directories leaves the mode of an existing folder alone; the first step to fail supplies
 * the error.
 */
#include "support/private_folder.h"

#include <system_error>

#include "support/file_path.h"

namespace quillmar {

Result<void> make_private_folder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  auto failed = [&](const std::error_code& ec) {
    auto name = path_to_utf8(folder);
    return make_error((name ? *name : std::string("the folder")) + ": " + ec.message());
  };
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failed(ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return failed(ec);
  return {};
}

}  // namespace quillmar
