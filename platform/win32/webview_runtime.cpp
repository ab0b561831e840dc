/*
 * Finds out whether a WebView2 runtime is present by loading the loader DLL and calling its
 * version function. probe() builds the path with beside_executable and passes it to the other
 * overload, which leaves either a version or a failure text in the object. The object owns the
 * module handle: moves hand it over, and the destructor frees it.
 */
#include "platform/win32/webview_runtime.h"

#include <objbase.h>

#include <utility>

#include "platform/win32/webview2_compat.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace webview2 = quillmar::win32::webview2;

std::wstring beside_executable(const wchar_t* file_name) {
  // The path may be longer than MAX_PATH: grow until it fits.
  std::wstring path(MAX_PATH, L'\0');
  // A result equal to the buffer size means the path was cut off, so 260 characters grow to 520,
  // then 1040, until the result is smaller.
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return file_name;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  // Keeps the slash: "C:\Apps\q.exe" becomes "C:\Apps\", ready for the file name. With no slash
  // nothing is kept.
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path + file_name;
}

WebViewRuntime WebViewRuntime::probe() {
  return probe(beside_executable(webview2::kLoaderDll));
}

WebViewRuntime WebViewRuntime::probe(const std::wstring& loader_path) {
  WebViewRuntime runtime;
  // A full path, and only the system folder for the loader's own imports: a DLL of the same
  // name in the current folder or on PATH is never picked up instead.
  runtime.loader_ = LoadLibraryExW(loader_path.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!runtime.loader_) {
    runtime.failure_ = narrow(loader_path) + ": " + system_message(GetLastError());
    return runtime;
  }
  auto get_version =
      reinterpret_cast<webview2::GetAvailableBrowserVersionStringFn>(reinterpret_cast<void*>(
          GetProcAddress(runtime.loader_, webview2::kGetAvailableBrowserVersionString)));
  if (!get_version) {
    runtime.failure_ =
        narrow(loader_path) + ": no " + std::string(webview2::kGetAvailableBrowserVersionString);
    return runtime;
  }
  LPWSTR version = nullptr;
  const HRESULT hr = get_version(nullptr, &version);
  // An empty version counts as failure even when the call succeeds, because available() tests only
  // whether version_ is empty.
  if (SUCCEEDED(hr) && version && *version) {
    runtime.version_ = narrow(version);
  } else {
    runtime.failure_ =
        FAILED(hr) ? system_message(static_cast<unsigned long>(hr)) : "no runtime version";
  }
  // The string belongs to this caller on both paths; CoTaskMemFree accepts null.
  CoTaskMemFree(version);
  return runtime;
}

WebViewRuntime::WebViewRuntime(WebViewRuntime&& other) noexcept
    : loader_(std::exchange(other.loader_, nullptr)),
      version_(std::move(other.version_)),
      failure_(std::move(other.failure_)) {}

WebViewRuntime& WebViewRuntime::operator=(WebViewRuntime&& other) noexcept {
  if (this != &other) {
    // Drops the module held so far before taking the other's. Without the self check, a self-move
    // would free the handle and then keep it.
    if (loader_) FreeLibrary(loader_);
    loader_ = std::exchange(other.loader_, nullptr);
    version_ = std::move(other.version_);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

WebViewRuntime::~WebViewRuntime() {
  if (loader_) FreeLibrary(loader_);
}

}  // namespace quillmar::platform::win32
