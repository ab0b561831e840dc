/*
 * Copies the paths and the drop point out of a shell drop handle, leaving the handle to the
 * caller.
 */
#include "platform/win32/dropped_files.h"

#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {

DroppedFiles read_drop(HDROP drop) {
  DroppedFiles out;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The length excludes the terminating null, so one more character is reserved and cut off
    // again below.
    std::wstring path(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    out.paths.push_back(narrow(path));
  }
  DragQueryPoint(drop, &out.at);
  return out;
}

}  // namespace quillmar::platform::win32
