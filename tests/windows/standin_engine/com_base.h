// IUnknown for the stand-in's objects: a reference count and QueryInterface over the interfaces
// an object answers (each an interface of one single-inheritance chain, so one pointer serves
// them all). Made only through make<>(), which hands out the first reference.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/com_ptr.h"

namespace standin {

using quillmar::platform::win32::ComPtr;

// Windows' codes for a call out of order and an index past the end (MinGW-w64 names neither).
inline constexpr HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000EL);
inline constexpr HRESULT kOutOfBounds = static_cast<HRESULT>(0x8000000BL);

template <class Base>
class Com : public Base {
 public:
  explicit Com(std::initializer_list<const IID*> iids) : iids_(iids) {}
  virtual ~Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const IID* iid : iids_) known = known || IsEqualIID(riid, *iid);
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Base*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) std::unique_ptr<Com> last(this);
    return left;
  }

 private:
  std::vector<const IID*> iids_;
  std::atomic<ULONG> refs_{1};
};

template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  return ComPtr<T>::adopt(std::make_unique<T>(std::forward<Args>(args)...).release());
}

// Hands one reference to `made` to the caller through `out`, as an interface I it implements.
template <class I, class T>
HRESULT hand_out(const ComPtr<T>& made, I** out) {
  if (!out) return E_POINTER;
  *out = made.get();
  (*out)->AddRef();
  return S_OK;
}

// A value handed out through a property getter's out parameter.
template <class T, class V>
HRESULT answer(T* out, V value) {
  if (!out) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}

// Text handed out the COM way: the caller frees it with CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out);

std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view text);

}  // namespace standin
