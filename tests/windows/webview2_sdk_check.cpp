// Checks the WebView2 SDK as this toolchain sees it through platform/win32/webview2_compat.h: the
// interface IDs and vtable slots the launcher relies on (values from Microsoft's header, as
// listed in the SDK's interface tables), IDs shared between translation units, __uuidof for the
// mapped interfaces, and Microsoft's WebView2Loader.dll beside this program: both entry points
// resolve, and the runtime version query answers. Ends with "N passed, M failed".
//
// The slot check reads GCC's and Clang's pointer-to-virtual-member layout (the Itanium C++ ABI
// that MinGW-w64 uses): 1 + the slot's byte offset in the vtable.
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/webview2_compat.h"

// Returns a reference, not a copy, so that check_iids can compare the address of the other unit's
// constant with this unit's own.
const IID& environment_iid_seen_by_second_unit();

namespace {

// Both tallies change only in check(); main prints them and takes its exit status from `failed`.
int passed = 0;
int failed = 0;

// Records one result and carries on after a failure, so one run reports every mismatch. Code after
// a failed check must therefore still guard against what that check found wrong. A detail is
// printed on passes too.
void check(const char* name, bool ok, const std::string& detail = {}) {
  (ok ? passed : failed) += 1;
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", name, detail.empty() ? "" : ": ",
              detail.c_str());
}

// Gives the lower-case 8-4-4-4-12 form without braces. check_iids compares it as text, so a wanted
// ID in upper case or in braces would fail even if its value were right.
std::string text_of(const IID& iid) {
  // The text takes 32 hex digits and 4 hyphens, 37 bytes with the final zero.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0],
                iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6],
                iid.Data4[7]);
  return buffer;
}

// Gives the vtable index of a virtual method without needing an object. For slot 3 with 8-byte
// pointers the first word is 1 + 24 = 25, and (25 - 1) / 8 = 3; with 4-byte pointers it is 13, and
// (13 - 1) / 4 = 3. For a non-virtual method the word would be a code address and the result
// meaningless.
template <class Member>
long slot_of(Member member) {
  // Stops the build where member pointers are not two words. It proves the size only, not that the
  // first word is encoded as slot_of expects.
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t raw[2];
  // A member pointer cannot be cast to an integer, so its bytes are copied. The second word, the
  // adjustment to `this`, is not used.
  std::memcpy(raw, &member, sizeof raw);
  return static_cast<long>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

struct IidCase {
  const char* name;
  const IID& iid;
  const char* want;
};

struct SlotCase {
  const char* name;
  long got;
  long want;
};

// The name is joined from string literals at compile time, so the pointer kept in SlotCase stays
// valid. The method must not be overloaded, or its address would be ambiguous.
#define SLOT(interface, method, want)                          \
  SlotCase {                                                   \
#interface "::" #method, slot_of(&interface::method), want \
  }

void check_iids() {
  const IidCase cases[] = {
      {"ICoreWebView2Environment", IID_ICoreWebView2Environment,
       "b96d755e-0319-4e92-a296-23436f46a1fc"},
      {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
       IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
       "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
      {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
       IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
       "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
      {"ICoreWebView2Controller", IID_ICoreWebView2Controller,
       "4d00c0d1-9434-4eb6-8078-8697a560334f"},
      {"ICoreWebView2", IID_ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e"},
      {"ICoreWebView2_2", IID_ICoreWebView2_2, "9e8f0cf8-e670-4b5e-b2bc-73e061e3184c"},
      {"ICoreWebView2EnvironmentOptions", IID_ICoreWebView2EnvironmentOptions,
       "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
      {"ICoreWebView2EnvironmentOptions4", IID_ICoreWebView2EnvironmentOptions4,
       "ac52d13f-0d38-475a-9dca-876580d6793e"},
      {"ICoreWebView2CustomSchemeRegistration", IID_ICoreWebView2CustomSchemeRegistration,
       "d60ac92c-37a6-4b26-a39e-95cfe59047bb"},
      {"ICoreWebView2Settings9", IID_ICoreWebView2Settings9,
       "0528a73b-e92d-49f4-927a-e547dddaa37d"},
      {"ICoreWebView2WebResourceRequest", IID_ICoreWebView2WebResourceRequest,
       "97055cd4-512c-4264-8b5f-e3f446cea6a5"},
  };
  for (const auto& c : cases) {
    const std::string got = text_of(c.iid);
    check((std::string("IID_") + c.name).c_str(), got == c.want,
          got == c.want ? got : got + ", want " + c.want);
  }
  // Compares addresses, not values: two separate copies holding the same ID would fail here.
  check("IID constants are one object across translation units",
        &environment_iid_seen_by_second_unit() == &IID_ICoreWebView2Environment);
  check("__uuidof(ICoreWebView2Settings9) is the SDK's IID",
        IsEqualIID(__uuidof(ICoreWebView2Settings9), IID_ICoreWebView2Settings9));
  // Stays null throughout: only its address and its type are used, and __uuidof does not evaluate
  // its operand.
  ICoreWebView2_2* view = nullptr;
  void** out = IID_PPV_ARGS_Helper(&view);
  // IID_PPV_ARGS expands to two call arguments, so its halves are checked apart: the ID deduced
  // from the pointer's type, and the pointer's own address as void**.
  check("IID_PPV_ARGS compiles for ICoreWebView2_2",
        IsEqualIID(__uuidof(**(&view)), IID_ICoreWebView2_2) &&
            out == reinterpret_cast<void**>(&view));
}

// Slots 0 to 2 belong to IUnknown, so an interface derived straight from it starts at 3. One that
// extends another continues its numbering: ICoreWebView2 reaches at least 60, and get_Environment
// of ICoreWebView2_2 is at 67. A method missing or out of order in the header shifts those after
// it, and calls would then land on the wrong function.
void check_slots() {
  const SlotCase cases[] = {
      SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
      SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4),
      SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7),
      SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
      SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4),
      SLOT(ICoreWebView2EnvironmentOptions, put_Language, 6),
      SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),
      SLOT(ICoreWebView2EnvironmentOptions4, SetCustomSchemeRegistrations, 4),
      SLOT(ICoreWebView2CustomSchemeRegistration, put_HasAuthorityComponent, 9),
      SLOT(ICoreWebView2Controller, put_Bounds, 6),
      SLOT(ICoreWebView2Controller, Close, 24),
      SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
      SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27),
      SLOT(ICoreWebView2, Navigate, 5),
      SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
      SLOT(ICoreWebView2, ExecuteScript, 29),
      SLOT(ICoreWebView2, add_WebMessageReceived, 34),
      SLOT(ICoreWebView2, add_NewWindowRequested, 44),
      SLOT(ICoreWebView2, add_WebResourceRequested, 55),
      SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57),
      SLOT(ICoreWebView2, remove_WindowCloseRequested, 60),
      SLOT(ICoreWebView2_2, get_Environment, 67),
      SLOT(ICoreWebView2_3, SetVirtualHostNameToFolderMapping, 71),
      SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10),
      SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
      SLOT(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28),
      SLOT(ICoreWebView2Settings5, put_IsPinchZoomEnabled, 30),
      SLOT(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32),
      SLOT(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38),
      SLOT(ICoreWebView2WebResourceRequest, get_Content, 7),
      SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5),
  };
  for (const auto& c : cases) {
    check((std::string("slot ") + c.name).c_str(), c.got == c.want,
          std::to_string(c.got) + ", want " + std::to_string(c.want));
  }
  check("EventRegistrationToken is 8 bytes", sizeof(EventRegistrationToken) == 8);
}

// The cast keeps a failing, negative HRESULT to its 8 digits, such as 0x80004005.
std::string hex(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

void check_loader() {
  namespace wv2 = quillmar::win32::webview2;
  // Only the program's own folder: never a loader planted elsewhere on the search path.
  HMODULE loader = LoadLibraryExW(wv2::kLoaderDll, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  // GetLastError is read while the arguments are built, before check() prints and could change it.
  check("WebView2Loader.dll loads from the program's folder", loader != nullptr,
        loader ? "" : "error " + std::to_string(GetLastError()));
  // A missing DLL counts as one failure; the two export checks are then not counted at all.
  if (!loader) return;
  // The step through void* avoids GCC's warning about casts between unlike function types.
  auto version_query = reinterpret_cast<wv2::GetAvailableBrowserVersionStringFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, wv2::kGetAvailableBrowserVersionString)));
  auto create = reinterpret_cast<wv2::CreateEnvironmentWithOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, wv2::kCreateEnvironmentWithOptions)));
  check("export GetAvailableCoreWebView2BrowserVersionString", version_query != nullptr);
  check("export CreateCoreWebView2EnvironmentWithOptions", create != nullptr);
  if (version_query) {
    // Starts as null so that the fallback text and CoTaskMemFree, which accepts null, both work if
    // the query sets nothing.
    LPWSTR version = nullptr;
    const HRESULT hr = version_query(nullptr, &version);
    // Reported, not judged: what it answers depends on the runtime installed on this machine.
    std::printf("info GetAvailableCoreWebView2BrowserVersionString(nullptr) = %s, version %ls\n",
                hex(hr).c_str(), version ? version : L"(none)");
    // The caller owns the returned string, so it is freed here, after the print that reads it.
    CoTaskMemFree(version);
  }
  // Both function pointers may dangle from here on, so any further call through them must come
  // before this.
  FreeLibrary(loader);
}

}  // namespace

int main() {
  std::printf("info SDK target runtime version %ls\n",
              quillmar::win32::webview2::kTargetCompatibleBrowserVersion);
  check_iids();
  check_slots();
  check_loader();
  std::printf("%d passed, %d failed\n", passed, failed);
  // A run without an installed runtime can still exit with 0, since the version query's answer is
  // never counted.
  return failed == 0 ? 0 : 1;
}
