// UTF-8 (the core's text) to UTF-16 (the system's) and back, and the system's words for an
// error number.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::platform::win32 {

// Invalid UTF-8 becomes U+FFFD; a zero character stays in the result (callers that pass the
// text on as a C string check for it first).
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// The system's message for a Win32 error number or HRESULT, without the trailing line break;
// "Unknown error" followed by the number when the system has none.
std::string system_message(unsigned long code);

}  // namespace quillmar::platform::win32
