#include "tests/windows/standin_engine/log.h"

#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "tests/windows/standin_engine/com_base.h"

namespace standin {

HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  return SHStrDupW(text.c_str(), out);  // CoTaskMemAlloc'd, as COM hands out text
}

std::string utf8(std::wstring_view text) {
  return quillmar::platform::win32::narrow(text);
}

std::wstring wide(std::string_view text) {
  return quillmar::platform::win32::widen(text);
}

Log::Log() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD n = GetEnvironmentVariableW(L"QUILLMAR_STANDIN_LOG", path, MAX_PATH * 4);
  // A result of 0 means the variable is unset or empty, and one at or above the buffer size means
  // it did not fit. Either way file_ stays null and line does nothing.
  if (n > 0 && n < MAX_PATH * 4) file_ = _wfopen(path, L"ab");
}

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::line(std::string_view text) {
  if (!file_) return;
  std::string one(text);
  // One record per line: line breaks inside a value are shown, not written.
  for (char& c : one) {
    if (c == '\n') c = ' ';
    if (c == '\r') c = ' ';
  }
  one += '\n';
  std::fwrite(one.data(), 1, one.size(), file_);
  std::fflush(file_);
}

void Log::verdict(std::string_view step, bool ok, std::string_view detail) {
  (ok ? passed_ : failed_)++;
  std::string text = ok ? "pass " : "fail ";
  text += step;
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  line(text);
}

void Log::finish() {
  line("standin finished: " + std::to_string(passed_) + " passed, " + std::to_string(failed_) +
       " failed");
}

}  // namespace standin
