// Scripts the Windows backend runs in pages itself, compiled in from platform/win32/scripts/.
#pragma once

#include <string_view>

namespace quillmar::platform::win32::script {

// Reports a key press the page did not handle, for the window to give it a meaning.
extern const std::string_view unhandled_keys;

}  // namespace quillmar::platform::win32::script
