/*
 * Finds the path of a user or program folder as UTF-8 text or an error. known_folder_path first
 * sends the temporary folder and the program's own folder to their helpers, since these are not
 * shell known folders; the rest are mapped to a shell identifier and asked of the shell. Nothing
 * is cached between calls.
 */
#include "platform/win32/known_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Null means that the shell is not asked. Temp and Resources are null here because
// known_folder_path answers them earlier.
const KNOWNFOLDERID* folder_id(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Home:
      return &FOLDERID_Profile;
    case KnownFolder::Audio:
      return &FOLDERID_Music;
    case KnownFolder::Documents:
      return &FOLDERID_Documents;
    case KnownFolder::Downloads:
      return &FOLDERID_Downloads;
    case KnownFolder::Pictures:
      return &FOLDERID_Pictures;
    case KnownFolder::Public:
      return &FOLDERID_Public;
    case KnownFolder::Videos:
      return &FOLDERID_Videos;
    case KnownFolder::Desktop:
      return &FOLDERID_Desktop;
    case KnownFolder::Templates:
      return &FOLDERID_Templates;
    case KnownFolder::Cache:
    case KnownFolder::LocalData:
      return &FOLDERID_LocalAppData;
    case KnownFolder::Config:
    case KnownFolder::Data:
      return &FOLDERID_RoamingAppData;
    case KnownFolder::Temp:
    case KnownFolder::Resources:
    case KnownFolder::Runtime:
    case KnownFolder::Executables:
    case KnownFolder::Fonts:
      return nullptr;
  }
  return nullptr;
}

Result<std::string> temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  // Zero is a failure, and a value beyond the buffer is the size that would have been needed.
  if (n == 0 || n > MAX_PATH + 1) return make_error(system_message(GetLastError()));
  // The length limit below keeps the separator of a drive root: "C:\" has three characters, and
  // "C:" alone would mean the current folder of that drive.
  std::wstring path(buffer, n);
  // GetTempPath ends the folder with a separator; the other folders have none.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return narrow(path);
}

Result<std::string> executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return make_error(system_message(GetLastError()));
    // A path that does not fit fills the buffer and returns its full size, so only a smaller count
    // is a whole path. The buffer grows from 260 to 520, 1040 and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer (\\?\) path
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return make_error("the program's path has no folder");
  // "C:\Tools\app.exe" is cut at index 8 to "C:\Tools"; "C:\app.exe" has its separator at index 2
  // and keeps three characters, "C:\".
  return narrow(path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash));
}

}  // namespace

Result<std::string> known_folder_path(KnownFolder folder) {
  if (folder == KnownFolder::Temp) return temp_folder();
  if (folder == KnownFolder::Resources) return executable_folder();
  const KNOWNFOLDERID* id = folder_id(folder);
  if (!id) return make_error("the system has no such folder");
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(*id, 0, nullptr, &path);
  std::string out = SUCCEEDED(hr) && path ? narrow(path) : std::string();
  // The shell's string must be freed even when the call failed; freeing null does nothing.
  CoTaskMemFree(path);
  if (FAILED(hr)) return make_error(system_message(static_cast<unsigned long>(hr)));
  return out;
}

}  // namespace quillmar::platform::win32
