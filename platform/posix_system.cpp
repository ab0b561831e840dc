/*
 * Looks up the user's folders and the running program through the C library, the password database
 * and the file system. posix_system() packs five stateless functions into one XdgSystem, and a
 * lookup that finds nothing gives an empty optional. posix_current_dir() stands apart and reports
 * failure with the system's message.
 */
#include "platform/posix_system.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace quillmar::platform {
namespace {

std::optional<std::string> environment_variable(std::string_view name) {
  // The std::string supplies the terminating null that a string_view need not have. A variable set
  // to nothing gives an empty string, not nullopt.
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> account_home() {
  // sysconf answers -1 when it has no figure, and 16384 bytes are used then. The strings in
  // `entry` point into this buffer, so the folder is copied out before it goes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // No matching user is not an error to getpwuid_r: it returns 0 and leaves `found` null.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::optional<std::string> executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return path.string();
}

}  // namespace

XdgSystem posix_system() {
  // Filled by position: account_home and executable have the same signature, so swapping them
  // would still compile.
  return {environment_variable, account_home, read_file, is_directory, executable};
}

Result<std::string> posix_current_dir() {
  std::error_code ec;
  auto path = std::filesystem::current_path(ec);
  if (ec) return make_error(ec.message());
  return path.string();
}

}  // namespace quillmar::platform
