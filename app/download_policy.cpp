#include "app/download_policy.h"

#include <fmt/format.h>

#include <cstdio>

#include "support/url.h"

namespace quillmar {

std::optional<std::string> download_refusal(const platform::DownloadStart& download) {
  // A frame's content may come from anywhere the game embeds (an advertisement, a widget): it is
  // not the game asking, whoever clicked.
  if (!download.top_document) return "started in a child frame";
  if (!download.user_gesture) return "not started by the player";
  return std::nullopt;
}

std::string download_refusal_line(const platform::DownloadStart& download,
                                  std::string_view reason) {
  auto url = parse_url(download.url);
  const std::string origin = url ? url->origin() : "an address that does not parse";
  return fmt::format("quillmar: download refused ({}): from {}", reason, origin);
}

platform::DownloadDecision decide_download(const platform::DownloadStart& download,
                                           const platform::Platform& platform) {
  if (auto refusal = download_refusal(download)) {
    fmt::print(stderr, "{}\n", download_refusal_line(download, *refusal));
    std::fflush(stderr);
    return {};
  }
  auto folder = platform.known_folder(platform::KnownFolder::Downloads);
  return {true, folder ? *folder : std::string()};
}

}  // namespace quillmar
