/*
 * Holds the settings for creating the WebView2 environment in a COM object that the engine queries
 * through getters, and finds the user's interface language. The object keeps its own copy of the
 * values it was made with; each text getter allocates a new string from that copy, and the setters
 * replace what later getters answer.
 */
#include "platform/win32/webview2_options.h"

#include <windows.h>

#include <objbase.h>

#include <cstring>
#include <utility>

#include "platform/win32/com_object.h"

namespace quillmar::platform::win32 {
namespace {

// A string the engine owns afterwards: COM hands out text in CoTaskMemAlloc memory.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The extra character is the terminating zero: "en-US" has 5 characters, so 6 are copied, 12
  // bytes with the 2-byte wchar_t of Windows.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(EnvironmentOptionValues values)
      : ComObject(IID_ICoreWebView2EnvironmentOptions), v_(std::move(values)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(v_.additional_browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null pointer cannot be assigned to a std::wstring, so null is stored as empty text.
    v_.additional_browser_arguments = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(v_.language, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    v_.language = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(v_.target_compatible_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    v_.target_compatible_browser_version = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = v_.allow_single_sign_on ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    // BOOL is an integer, so each non-zero value counts as true, not just TRUE.
    v_.allow_single_sign_on = allow != FALSE;
    return S_OK;
  }

 private:
  EnvironmentOptionValues v_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values) {
  auto made = make_com<EnvironmentOptions>(std::move(values));
  // The interface pointer is built from a borrowed one and holds its own reference, so the object
  // outlives `made`.
  return ComPtr<ICoreWebView2EnvironmentOptions>(made.get());
}

std::wstring user_ui_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  // The count returned includes the terminating zero and is 0 on failure, so 1 would mean an empty
  // name; "en-US" gives 6.
  if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) > 1) return name;
  return L"en-US";
}

}  // namespace quillmar::platform::win32
