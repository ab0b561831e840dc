// Which downloads may go ahead. A file lands on the player's disk only where the player chose,
// and only for a download the player started in the game's own document: a script cannot save
// files unasked, and neither can a document the game embeds. Platform-neutral: every backend
// reports the same facts of a download and carries out what is decided here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quillmar {

// Why a download is refused, or nothing when the player is to be asked where to save it.
std::optional<std::string> download_refusal(const platform::DownloadStart& download);

// The line the launcher writes when it refuses a download: the reason and the origin the file
// would have come from, never the full address (its query may hold a secret).
std::string download_refusal_line(const platform::DownloadStart& download, std::string_view reason);

// Decides a download the page started: refused ones are logged on standard error; allowed ones
// open the save dialog in the player's Downloads folder, when the system names one.
platform::DownloadDecision decide_download(const platform::DownloadStart& download,
                                           const platform::Platform& platform);

}  // namespace quillmar
