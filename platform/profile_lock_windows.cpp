#include "platform/profile_lock.h"

// Windows: the lock file is opened with no sharing (CreateFileW with share mode 0 underneath),
// so a second open, from this process or another, fails with a sharing violation until the
// holder's handle is closed, which the system does however the process ends.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace quillmar::platform {

namespace {

std::filesystem::path from_utf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

Result<std::optional<ProfileLock>> ProfileLock::take(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path folder = from_utf8(dir);
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error(dir + ": " + ec.message());
  const std::filesystem::path path = folder / "launcher.lock";
  const std::string shown = dir + "\\launcher.lock";
  int fd = -1;
  const errno_t err = ::_wsopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT | _O_NOINHERIT | _O_BINARY,
                                  _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (err != 0) {
    const unsigned long system_error = _doserrno;
    if (system_error == ERROR_SHARING_VIOLATION || system_error == ERROR_LOCK_VIOLATION) {
      return std::optional<ProfileLock>();
    }
    return make_error(shown + ": " +
                      std::system_category().message(static_cast<int>(system_error)));
  }
  return std::optional<ProfileLock>(ProfileLock(fd));
}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::_close(fd_);  // closing the only handle ends the hold
}

}  // namespace quillmar::platform
