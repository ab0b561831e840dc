/*
 * Converts text between UTF-8 and UTF-16 and turns system error numbers into UTF-8 messages. Both
 * conversions call the system twice, first to measure and then to fill a string of that size;
 * system_message passes its result through narrow.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstdio>

namespace quillmar::platform::win32 {

std::wstring widen(std::string_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string system_message(unsigned long code) {
  wchar_t* buffer = nullptr;
  // No insert arguments are passed, so placeholders such as %1 must stay as text.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  // The system allocated this buffer; `text` already holds its own copy.
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  if (text.empty()) {
    char fallback[40];
    // Code 5 without a message gives "Unknown error 0x00000005".
    std::snprintf(fallback, sizeof fallback, "Unknown error 0x%08lx", code);
    return fallback;
  }
  return narrow(text);
}

}  // namespace quillmar::platform::win32
