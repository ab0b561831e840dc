// Files dragged over the window from other programs, through OLE: enter, over, leave and drop,
// each reported as the core's drag event with positions in the window's client coordinates.
// Drags that carry no file list are refused (no drop effect) and not reported.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_events.h"

namespace quillmar::platform::win32 {

class DropTarget final : public IDropTarget {
 public:
  // Registers a new target on `window` (OLE must be initialised on this thread); null when the
  // system refuses, and the window then takes the shell's plain drops (WM_DROPFILES) instead.
  static DropTarget* attach(HWND window, std::function<void(Drag)> report);
  // Unregisters it before the window goes; the system drops its references.
  void detach();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

 private:
  DropTarget(HWND window, std::function<void(Drag)> report)
      : window_(window), report_(std::move(report)) {}
  ~DropTarget() = default;
  void report(DragPhase phase, POINTL at, std::vector<std::string> paths = {});

  std::atomic<ULONG> references_{1};
  HWND window_;
  std::function<void(Drag)> report_;
  bool files_ = false;  // the drag in progress carries files
};

}  // namespace quillmar::platform::win32
