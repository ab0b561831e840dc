// An exclusive hold on a profile folder for the life of a process: two web engines writing one
// cookie and storage database can corrupt it. The lock is the operating system's (an advisory
// lock on a file inside the folder), so it goes with the process however that ends.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "support/result.h"

namespace quillmar::platform {

class ProfileLock {
 public:
  // Makes `dir` with its parents and locks it. Answers no lock when another process (or another
  // holder in this one) has it; fails when the folder cannot be made or the lock file opened.
  static Result<std::optional<ProfileLock>> take(const std::string& dir);

  ProfileLock(ProfileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ProfileLock& operator=(ProfileLock&& other) noexcept;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();

 private:
  explicit ProfileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quillmar::platform
