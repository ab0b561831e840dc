#include "platform/win32/win32_desktop.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <vector>

#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// COM on this thread for the length of one request; the outcome is ignored, as a thread that
// already runs COM in another mode still serves the shell.
class ComScope {
 public:
  ComScope()
      : initialised_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

struct PidlFree {
  void operator()(ITEMIDLIST* p) const { CoTaskMemFree(p); }
};
using Pidl = std::unique_ptr<ITEMIDLIST, PidlFree>;

bool has_zero(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

const DesktopError kInvalidArgument{"Invalid argument", ERROR_INVALID_PARAMETER};

std::string itemidlist_text(const std::string& path) {
  return "Failed to convert path '" + path + "' to ITEMIDLIST";
}

Pidl parse(const std::string& path) {
  ITEMIDLIST* pidl = nullptr;
  if (FAILED(SHParseDisplayName(widen(path).c_str(), nullptr, &pidl, 0, nullptr))) return {};
  return Pidl(pidl);
}

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ShellRequest request_for(const std::string& target, const std::optional<std::string>& program) {
  if (!program) return {{}, widen(target), {}};
  // The named program gets the target as its one argument.
  return {{}, widen(*program), quote_argument(widen(target))};
}

}  // namespace

std::wstring quote_argument(std::wstring_view argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');  // before the closing quote
  out.push_back(L'"');
  return out;
}

std::optional<DesktopError> Win32Desktop::execute(const ShellRequest& request) {
  if (observe) observe(request);
  ComScope com;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Waits for the shell to hand the request on (this thread may end soon after), and reports
  // failures to the caller instead of showing the shell's own error box on a worker thread.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = request.verb.empty() ? nullptr : request.verb.c_str();
  info.lpFile = request.file.c_str();
  info.lpParameters = request.parameters.empty() ? nullptr : request.parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return std::nullopt;
  const DWORD error = GetLastError();
  return DesktopError{system_message(error), static_cast<int>(error)};
}

void Win32Desktop::keep_awake(bool on) {
  SetThreadExecutionState(on ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                             : ES_CONTINUOUS);
}

std::optional<DesktopError> Win32Desktop::open_uri(const std::string& uri,
                                                   const std::optional<std::string>& program) {
  if (has_zero(uri) || (program && has_zero(*program))) return kInvalidArgument;
  return execute(request_for(uri, program));
}

std::optional<DesktopError> Win32Desktop::open_path(const std::string& path,
                                                    const std::optional<std::string>& program) {
  if (has_zero(path) || (program && has_zero(*program))) return kInvalidArgument;
  return execute(request_for(path, program));
}

ShowItemsOutcome Win32Desktop::show_items(const std::string& folder,
                                          const std::vector<std::string>& items) {
  using Kind = ShowItemsOutcome::Kind;
  if (items.empty()) return {Kind::Shown, {}};
  ComScope com;
  Pidl folder_id = parse(folder);
  if (!folder_id) return {Kind::Failed, itemidlist_text(folder)};
  std::vector<Pidl> item_ids;
  std::vector<LPCITEMIDLIST> selected;
  for (const std::string& item : items) {
    Pidl id = parse(item);
    if (!id) return {Kind::Failed, itemidlist_text(item)};
    selected.push_back(id.get());
    item_ids.push_back(std::move(id));
  }
  const HRESULT hr = SHOpenFolderAndSelectItems(folder_id.get(), static_cast<UINT>(selected.size()),
                                                selected.data(), 0);
  if (SUCCEEDED(hr)) return {Kind::Shown, {}};
  if (hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    // Explorer answered and could not select: the next folder goes on.
    return {Kind::Refused, system_message(static_cast<unsigned long>(hr))};
  }
  // The shell lost a file on the way: the folder itself opens, nothing selected.
  const ShellRequest open_folder{is_folder(items.front()) ? L"explore" : L"", widen(folder), {}};
  if (auto error = execute(open_folder)) {
    return {Kind::Failed, error->text + " (os error " + std::to_string(error->code) + ")"};
  }
  return {Kind::Shown, {}};
}

}  // namespace quillmar::platform::win32
