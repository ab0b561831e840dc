#include "platform/win32/webview2_downloads.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/com_ptr.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Enough for the navigations of one click and its redirects; older ones decide nothing.
constexpr size_t kKeptNavigations = 16;

// The save dialog: the path the player chose, or nothing when they cancelled it.
std::optional<std::wstring> ask_save_path(HWND owner, const std::wstring& folder,
                                          const std::wstring& name) {
  std::vector<wchar_t> file(32768, L'\0');  // the longest path Windows names
  name.copy(file.data(), std::min(name.size(), file.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"All files\0*.*\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::wstring(file.data());
}

}  // namespace

void RecentNavigations::started(std::string uri, bool top_document, bool user_initiated) {
  recent_.push_back({std::move(uri), top_document, user_initiated});
  if (recent_.size() > kKeptNavigations) recent_.pop_front();
}

DownloadStart RecentNavigations::facts(std::string url, std::string suggested_name) const {
  // No navigation seen for it: not a frame's that the engine reported, and not the player's.
  DownloadStart start;
  start.top_document = true;
  for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
    if (it->uri != url) continue;
    start.top_document = it->top_document;
    start.user_gesture = it->user_initiated;
    break;
  }
  start.url = std::move(url);
  start.suggested_name = std::move(suggested_name);
  return start;
}

std::string file_name_of(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

void carry_out_download(EventLoop& loop, HWND owner, ICoreWebView2DownloadStartingEventArgs* args,
                        const DownloadDecision& decision, const std::string& suggested_name) {
  if (!decision.ask_where) {
    args->put_Cancel(TRUE);
    return;
  }
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_Cancel(TRUE);
    return;
  }
  ComPtr<ICoreWebView2DownloadStartingEventArgs> held(args);
  const bool posted = loop.post(
      [owner, held, deferral, folder = widen(decision.start_folder), name = widen(suggested_name)] {
        if (auto chosen = ask_save_path(owner, folder, name)) {
          held->put_ResultFilePath(chosen->c_str());
          held->put_Handled(TRUE);  // no download bubble over the game
        } else {
          held->put_Cancel(TRUE);
        }
        deferral->Complete();
      });
  if (!posted) {
    args->put_Cancel(TRUE);
    deferral->Complete();
  }
}

}  // namespace quillmar::platform::win32
