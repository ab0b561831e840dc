// The files of a shell drop (WM_DROPFILES), as the core's drag event.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace quillmar::platform::win32 {

struct DroppedFiles {
  std::vector<std::string> paths;
  POINT at{};  // in the receiving window's client coordinates
};

// Reads the drop; does not release it (DragFinish stays with the caller).
DroppedFiles read_drop(HDROP drop);

}  // namespace quillmar::platform::win32
