// The dialog shown when no WebView2 Runtime is installed: a task dialog with a link to the
// runtime's download page, which opens in the default browser while the dialog stays open.
#pragma once

namespace quillmar::platform::win32 {

// Blocks until the user dismisses it.
void show_missing_runtime();

}  // namespace quillmar::platform::win32
