/*
 * Stands in for a desktop by noting each request and returning a preset answer; nothing is opened
 * or shown. One mutex guards the records and the answers, so a request and its answer belong to
 * the same moment. The readers return copies, which a test can go through while other threads add
 * more.
 */
#include "platform/sim/sim_desktop.h"

namespace quillmar::platform::sim {

std::optional<DesktopError> SimDesktop::open_uri(const std::string& uri,
                                                 const std::optional<std::string>& program) {
  std::lock_guard lock(mutex_);
  requests_.push_back({Request::Kind::OpenUri, uri, program, {}});
  // Empty, meaning success, until refuse_opening() sets it; open_path() shares it. The request is
  // recorded even when it is refused.
  return open_refusal_;
}

std::optional<DesktopError> SimDesktop::open_path(const std::string& path,
                                                  const std::optional<std::string>& program) {
  std::lock_guard lock(mutex_);
  requests_.push_back({Request::Kind::OpenPath, path, program, {}});
  return open_refusal_;
}

ShowItemsOutcome SimDesktop::show_items(const std::string& folder,
                                        const std::vector<std::string>& items) {
  std::lock_guard lock(mutex_);
  requests_.push_back({Request::Kind::ShowItems, folder, std::nullopt, items});
  return file_manager_;
}

std::vector<SimDesktop::Request> SimDesktop::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SimDesktop::refuse_opening(DesktopError error) {
  std::lock_guard lock(mutex_);
  open_refusal_ = std::move(error);
}

void SimDesktop::set_file_manager(ShowItemsOutcome outcome) {
  std::lock_guard lock(mutex_);
  file_manager_ = std::move(outcome);
}

void SimDesktop::keep_awake(bool on) {
  std::lock_guard lock(mutex_);
  // Repeats are kept: on, on, off leaves three entries.
  awake_requests_.push_back(on);
}

std::vector<bool> SimDesktop::awake_requests() const {
  std::lock_guard lock(mutex_);
  return awake_requests_;
}

}  // namespace quillmar::platform::sim
