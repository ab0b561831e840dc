/*
 * Holds a profile folder through a non-blocking flock on one open descriptor, which the
 * ProfileLock owns. Moving hands the descriptor on and leaves -1 behind, so a single object closes
 * it.
 */
#include "platform/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quillmar::platform {

Result<std::optional<ProfileLock>> ProfileLock::take(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error(dir + ": " + ec.message());
  const std::string path = dir + "/launcher.lock";
  // O_CLOEXEC keeps the descriptor out of programs started with exec; a copy there would keep the
  // lock after this process closed its own.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return make_error(path + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close may overwrite errno.
    const int err = errno;
    ::close(fd);
    // A lock held elsewhere is a successful answer with nothing in it, not an error.
    if (err == EWOULDBLOCK) return std::optional<ProfileLock>();
    return make_error(path + ": " + std::strerror(err));
  }
  return std::optional<ProfileLock>(ProfileLock(fd));
}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace quillmar::platform
