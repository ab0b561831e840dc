/*
 * Switches a web view's settings to a fixed set of values held in a table. Each row pairs an
 * interface id with a small setter and the wanted value; apply_webview_settings walks the rows in
 * order, asks the settings object for the row's interface and calls the setter through it. A
 * missing interface only adds the row's name to the result, while a failing setter ends the walk.
 */
#include "platform/win32/webview2_settings.h"

#include <array>

#include "platform/win32/com_ptr.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Each setting names the first interface that has it; the engine is asked for that interface.
struct Setting {
  const char* name;
  const IID& iid;
  // Casts `on` without a check, so it must be the pointer that a query for `iid` gave.
  HRESULT (*put)(IUnknown* on, BOOL value);
  bool value;
};

// One `iface` feeds both the id and the cast, so the two cannot disagree. The lambda captures
// nothing, which lets it convert to the plain pointer in `put`.
#define QUILLMAR_SETTING(iface, property, value)                                                  \
  Setting {                                                                                       \
#property, IID_##iface,                                                                       \
        [](IUnknown * on, BOOL v) { return reinterpret_cast<iface*>(on)->put_##property(v); },    \
                                                                                            value \
  }

const std::array kSettings = {
    QUILLMAR_SETTING(ICoreWebView2Settings, IsStatusBarEnabled, false),
    QUILLMAR_SETTING(ICoreWebView2Settings, AreDevToolsEnabled, false),
    QUILLMAR_SETTING(ICoreWebView2Settings, IsZoomControlEnabled, false),
    QUILLMAR_SETTING(ICoreWebView2Settings5, IsPinchZoomEnabled, false),
    QUILLMAR_SETTING(ICoreWebView2Settings6, IsSwipeNavigationEnabled, false),
    QUILLMAR_SETTING(ICoreWebView2Settings, IsScriptEnabled, true),
    QUILLMAR_SETTING(ICoreWebView2Settings4, IsGeneralAutofillEnabled, true),
    QUILLMAR_SETTING(ICoreWebView2Settings9, IsNonClientRegionSupportEnabled, true),
};

#undef QUILLMAR_SETTING

}  // namespace

Result<std::vector<std::string>> apply_webview_settings(ICoreWebView2Settings* settings) {
  if (!settings) return make_error("the web view has no settings");
  std::vector<std::string> skipped;
  ComPtr<ICoreWebView2Settings> base(settings);
  for (const Setting& s : kSettings) {
    auto on = base.query<IUnknown>(s.iid);
    if (!on) {
      skipped.emplace_back(s.name);
      continue;
    }
    // An error here leaves the rows before it applied; nothing is rolled back.
    if (HRESULT hr = s.put(on.get(), s.value ? TRUE : FALSE); FAILED(hr)) {
      return make_error(std::string("failed to set ") + s.name + ": " +
                        system_message(static_cast<unsigned long>(hr)));
    }
  }
  return skipped;
}

}  // namespace quillmar::platform::win32
