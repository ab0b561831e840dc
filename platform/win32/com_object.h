// COM objects of our own making: the reference count and QueryInterface that every object the
// WebView2 engine is handed needs, and handlers made from a lambda. Objects are made only through
// make_com<>(), which hands out the first reference; the last Release destroys the object, as
// COM requires of its objects.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/win32/com_ptr.h"

namespace quillmar::platform::win32 {

// One interface I (and IUnknown) answered under `iid`.
template <class I>
class ComObject : public I {
 public:
  explicit ComObject(const IID& iid) : iid_(iid) {}
  virtual ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      std::unique_ptr<ComObject> last(this);  // the last reference owns the object
    }
    return left;
  }

 private:
  const IID& iid_;
  std::atomic<ULONG> refs_{1};
};

// Makes a T (a ComObject) holding its first reference.
template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
  return ComPtr<T>::adopt(std::make_unique<T>(std::forward<Args>(args)...).release());
}

namespace detail {
template <class Method>
struct InvokeOf;
template <class C, class... A>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
  using Args = std::tuple<A...>;
};

template <class I, class Args>
class Handler;
template <class I, class... A>
class Handler<I, std::tuple<A...>> final : public ComObject<I> {
 public:
  Handler(const IID& iid, std::function<HRESULT(A...)> body)
      : ComObject<I>(iid), body_(std::move(body)) {}
  // Nothing thrown may cross back into the engine.
  HRESULT STDMETHODCALLTYPE Invoke(A... args) override {
    try {
      return body_(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  std::function<HRESULT(A...)> body_;
};
}  // namespace detail

// A handler interface I (one Invoke method) that calls `body` with Invoke's arguments.
template <class I, class F>
ComPtr<I> make_handler(const IID& iid, F body) {
  using H = detail::Handler<I, typename detail::InvokeOf<decltype(&I::Invoke)>::Args>;
  auto made = make_com<H>(iid, std::move(body));
  return ComPtr<I>(made.get());
}

}  // namespace quillmar::platform::win32
