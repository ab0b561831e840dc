/*
 * Turns OLE drag callbacks into Drag events for one window. DragEnter reads the file list and
 * records in files_ whether there was one; DragOver and DragLeave get no data object, so they go
 * by that flag, while Drop reads the list afresh from its own data object. Events pass through
 * report(), which maps screen coordinates to client ones. attach() starts the reporting and
 * detach() ends it.
 */
#include "platform/win32/drop_target.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <utility>

#include "platform/win32/dropped_files.h"

namespace quillmar::platform::win32 {
namespace {

// The dragged files, or none when the drag carries no file list.
std::optional<std::vector<std::string>> files_of(IDataObject* data) {
  // GetData is asked for global memory alone, so on success hGlobal is the member of the medium to
  // lock.
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&format, &medium))) return std::nullopt;
  std::optional<std::vector<std::string>> paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    paths = read_drop(drop).paths;
    GlobalUnlock(medium.hGlobal);
  }
  // Released whether or not the lock worked; the paths are strings of their own by now.
  ReleaseStgMedium(&medium);
  return paths;
}

}  // namespace

DropTarget* DropTarget::attach(HWND window, std::function<void(Drag)> report) {
  // Reference counted as COM objects are: the registration holds its own references, and the
  // window's one is given back by detach().
  struct GiveBack {
    void operator()(DropTarget* target) const { target->Release(); }
  };
  // The object starts with one reference. A failed registration lets the guard Release it to zero,
  // which deletes it; on success release() passes that reference to the caller.
  auto target = std::unique_ptr<DropTarget, GiveBack>(new DropTarget(window, std::move(report)));
  if (FAILED(RegisterDragDrop(window, target.get()))) return nullptr;
  return target.release();
}

void DropTarget::detach() {
  RevokeDragDrop(window_);
  // Another holder may keep the object alive after this; with no callback, late calls report
  // nothing.
  report_ = nullptr;
  Release();
}

HRESULT DropTarget::QueryInterface(REFIID id, void** out) {
  if (!out) return E_POINTER;
  if (id == IID_IUnknown || id == IID_IDropTarget) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() {
  return ++references_;
}

ULONG DropTarget::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;  // the last reference, whoever held it
  return left;
}

void DropTarget::report(DragPhase phase, POINTL at, std::vector<std::string> paths) {
  if (!report_) return;
  POINT client{at.x, at.y};
  ScreenToClient(window_, &client);
  Drag drag;
  drag.phase = phase;
  drag.source = DragSource::Window;
  drag.paths = std::move(paths);
  // DragLeave gets no pointer position and passes zeros, so a Leave event keeps the default
  // position.
  if (phase != DragPhase::Leave) {
    drag.position = {static_cast<int32_t>(client.x), static_cast<int32_t>(client.y)};
  }
  report_(std::move(drag));
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
  auto paths = files_of(data);
  files_ = paths.has_value();
  *effect = files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (files_) report(DragPhase::Enter, at, std::move(*paths));
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL at, DWORD* effect) {
  *effect = files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (files_) report(DragPhase::Over, at);
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  if (files_) report(DragPhase::Leave, {0, 0});
  files_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
  auto paths = files_of(data);
  *effect = paths ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (paths) report(DragPhase::Drop, at, std::move(*paths));
  files_ = false;
  return S_OK;
}

}  // namespace quillmar::platform::win32
