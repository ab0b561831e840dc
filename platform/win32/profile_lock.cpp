// The profile lock on Windows (the POSIX build has its own): a byte-range lock on a file in the
// folder, taken through a C runtime descriptor so that ProfileLock keeps one descriptor on every
// system. Closing the descriptor, or the process ending, releases it.
#include "platform/profile_lock.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/win32/wide_text.h"

namespace quillmar::platform {

Result<std::optional<ProfileLock>> ProfileLock::take(const std::string& dir) {
  using win32::widen;
  const std::filesystem::path folder(widen(dir));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error(dir + ": " + ec.message());
  const std::filesystem::path file = folder / L"launcher.lock";
  const std::string shown = dir + "\\launcher.lock";
  const int fd =
      _wopen(file.c_str(), _O_RDWR | _O_CREAT | _O_NOINHERIT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return make_error(shown + ": " + win32::system_message(GetLastError()));
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  OVERLAPPED at{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD err = GetLastError();
    _close(fd);
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return std::optional<ProfileLock>();
    return make_error(shown + ": " + win32::system_message(err));
  }
  return std::optional<ProfileLock>(ProfileLock(fd));
}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) _close(fd_);  // closing the handle releases the lock
}

}  // namespace quillmar::platform
