// The two functions of Microsoft's loader that the launcher looks up, in the stand-in's DLL of
// the same name: a runtime "is installed", and the environment is made with what the launcher
// passes recorded.
#include <objbase.h>

#include <memory>
#include <string>

#include "tests/windows/standin_engine/engine.h"

namespace {

std::string text_of(HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
                    ICoreWebView2EnvironmentOptions* options) {
  LPWSTR value = nullptr;
  if (FAILED((options->*get)(&value))) return "(failed)";
  std::string out = value ? standin::utf8(value) : "(null)";
  CoTaskMemFree(value);
  return out;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (!version) return E_POINTER;
  return standin::copy_out(L"0.0.0.0 stand-in", version);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  auto engine = std::make_shared<standin::Engine>();
  standin::Log& log = engine->log;
  log.line("create-environment");
  log.line(std::string("browser-folder ") +
           (browser_folder ? standin::utf8(browser_folder) : "(none)"));
  log.line(std::string("user-data-folder ") +
           (user_data_folder ? standin::utf8(user_data_folder) : "(none)"));
  if (options) {
    using O = ICoreWebView2EnvironmentOptions;
    log.line("option additional-browser-arguments " +
             text_of(&O::get_AdditionalBrowserArguments, options));
    log.line("option language " + text_of(&O::get_Language, options));
    log.line("option target-compatible-browser-version " +
             text_of(&O::get_TargetCompatibleBrowserVersion, options));
    BOOL sso = TRUE;
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
    log.line(std::string("option allow-single-sign-on ") + (sso ? "1" : "0"));
  } else {
    log.line("option (none)");
  }
  auto environment = standin::make_environment(engine);
  standin::ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> done(handler);
  // As the engine does: the handler runs later, from the caller's message loop.
  engine->tasks.post([environment, done] { done->Invoke(S_OK, environment.get()); });
  return S_OK;
}
