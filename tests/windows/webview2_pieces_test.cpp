// The WebView2 pieces that need no engine, at the COM boundary: the options object the engine is
// created with, the settings table as the engine receives it, and the custom schemes' requests
// and answers. Fakes stand for the engine's objects and record what they are told.
//
// One file above the usual size: the cases build on each other's fakes (a request's head, its
// stream, the engine's arguments and environment), which are only worth their length together.
#include <windows.h>

#include <shlwapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/com_object.h"
#include "platform/win32/webview2_compat.h"
#include "platform/win32/webview2_host.h"
#include "platform/win32/webview2_options.h"
#include "platform/win32/webview2_requests.h"
#include "platform/win32/webview2_scheme_bridge.h"
#include "platform/win32/webview2_settings.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Takes over text that a getter allocated: copies it, then frees it, so raw must not be used
// afterwards. A null gives an empty string, and CoTaskMemFree accepts null.
std::wstring take_text(wchar_t* raw) {
  std::wstring text = raw ? raw : L"";
  CoTaskMemFree(raw);
  return text;
}

// Copies the text with its terminating null into COM task memory, since whoever receives an out
// string frees it with CoTaskMemFree. "ab" takes (2 + 1) * 2 = 6 bytes.
wchar_t* co_text(const std::wstring& text) {
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  std::memcpy(out, text.c_str(), bytes);
  return out;
}

// --- The environment options ---------------------------------------------------------------

TEST(EnvironmentOptions, AnswersItsInterfaceAndCountsReferences) {
  auto options = make_environment_options({.language = L"de-DE"});
  ICoreWebView2EnvironmentOptions* raw = options.get();

  void* as_unknown = nullptr;
  ASSERT_EQ(raw->QueryInterface(IID_IUnknown, &as_unknown), S_OK);
  void* as_options = nullptr;
  ASSERT_EQ(raw->QueryInterface(IID_ICoreWebView2EnvironmentOptions, &as_options), S_OK);
  EXPECT_EQ(as_options, raw);
  // COM tells whether two pointers are the same object by their IUnknown, so the query has to
  // answer the same one that the options pointer itself converts to.
  EXPECT_EQ(static_cast<IUnknown*>(as_unknown), static_cast<IUnknown*>(raw));
  // Two references taken by the queries: three in all, and releasing them counts down.
  EXPECT_EQ(raw->AddRef(), 4u);
  EXPECT_EQ(raw->Release(), 3u);
  EXPECT_EQ(static_cast<IUnknown*>(as_unknown)->Release(), 2u);
  EXPECT_EQ(static_cast<IUnknown*>(as_options)->Release(), 1u);

  // An interface it does not have: refused, the out pointer cleared, no reference taken.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(raw->QueryInterface(IID_ICoreWebView2EnvironmentOptions4, &other), E_NOINTERFACE);
  // The pointer started as a non-null value, so this holds only if the refused query wrote null
  // into it.
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(raw->QueryInterface(IID_ICoreWebView2Settings, &other), E_NOINTERFACE);
  EXPECT_EQ(raw->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  // An answer of 2 means the count stood at 1 before this call: neither the refusals nor the null
  // out pointer left a reference behind.
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
}

TEST(EnvironmentOptions, AnswersTheLaunchersValues) {
  auto options = make_environment_options({.language = user_ui_language()});
  wchar_t* text = nullptr;
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
  // The whole string is compared, so a flag added, dropped or moved in the launcher's options has
  // to be changed here too.
  EXPECT_EQ(take_text(text),
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            L"--autoplay-policy=no-user-gesture-required");
  ASSERT_EQ(options->get_Language(&text), S_OK);
  const std::wstring language = take_text(text);
  EXPECT_EQ(language, user_ui_language());
  EXPECT_FALSE(language.empty());
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
  EXPECT_EQ(take_text(text), quillmar::win32::webview2::kTargetCompatibleBrowserVersion);
  // Starts as TRUE so that the FALSE expected below can come only from the getter.
  BOOL sso = TRUE;
  ASSERT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso), S_OK);
  EXPECT_EQ(sso, FALSE);

  // What the engine (or anyone) puts is what it reads back; a null text is an empty one.
  ASSERT_EQ(options->put_Language(L"fr-FR"), S_OK);
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_EQ(take_text(text), L"fr-FR");
  ASSERT_EQ(options->put_AdditionalBrowserArguments(nullptr), S_OK);
  // The text put as null reads back as an allocated empty string or as null; take_text turns both
  // into an empty one, so the test accepts either.
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
  EXPECT_EQ(take_text(text), L"");
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(nullptr), E_POINTER);
}

// --- Handlers made from lambdas --------------------------------------------------------------

TEST(Handlers, CallTheirBodyAndKeepExceptionsOutOfTheEngine) {
  int calls = 0;
  auto fine = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler, [&](HRESULT result, LPCWSTR json) {
        ++calls;
        EXPECT_EQ(result, S_OK);
        EXPECT_STREQ(json, L"true");
        return S_OK;
      });
  EXPECT_EQ(fine->Invoke(S_OK, L"true"), S_OK);
  // Without the count the expectations inside the lambda would pass unnoticed if the body never
  // ran.
  EXPECT_EQ(calls, 1);
  auto throwing = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler,
      [](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("boom"); });
  // A COM caller cannot be expected to catch a C++ exception, so Invoke has to turn it into a
  // failure code; reaching this comparison at all shows that nothing was thrown through.
  EXPECT_EQ(throwing->Invoke(S_OK, L"null"), E_FAIL);
}

// --- The settings table ----------------------------------------------------------------------

// Records every setting put, in order; answers the settings interfaces up to `level` (an older
// runtime has fewer), and refuses the property named in `refuse`.
class RecordingSettings final : public ComObject<ICoreWebView2Settings9> {
 public:
  explicit RecordingSettings(int level, std::string refuse = {})
      : ComObject(IID_ICoreWebView2Settings), level_(level), refuse_(std::move(refuse)) {}
  std::vector<std::pair<std::string, bool>> puts;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Kept in the order of the interface versions, because QueryInterface answers the first level_
    // entries and nothing else from this table.
    const IID* levels[] = {
        &IID_ICoreWebView2Settings,  &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
        &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6,
        &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8, &IID_ICoreWebView2Settings9};
    // With level 4, Settings to Settings4 are answered and Settings5 falls through to the base
    // class, as on a runtime that lacks it. One pointer serves each level, since each interface
    // extends the one before it.
    for (int i = 0; i < level_; ++i) {
      if (IsEqualIID(riid, *levels[i])) {
        *out = static_cast<ICoreWebView2Settings9*>(this);
        // The caller releases what a successful query hands out, so the reference is taken here on
        // its behalf.
        AddRef();
        return S_OK;
      }
    }
    return ComObject::QueryInterface(riid, out);
  }

// Writes the getter and setter of one BOOL property. #name turns the property into text, so
// refuse_ and puts use the interface's own names. A refused put returns before it is recorded, and
// v != FALSE counts each non-zero value as true.
#define BOOL_PROPERTY(name)                                \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* v) override { \
    *v = FALSE;                                            \
    return S_OK;                                           \
  }                                                        \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL v) override {  \
    if (refuse_ == #name) return E_INVALIDARG;             \
    puts.emplace_back(#name, v != FALSE);                  \
    return S_OK;                                           \
  }
  BOOL_PROPERTY(IsScriptEnabled)
  BOOL_PROPERTY(IsWebMessageEnabled)
  BOOL_PROPERTY(AreDefaultScriptDialogsEnabled)
  BOOL_PROPERTY(IsStatusBarEnabled)
  BOOL_PROPERTY(AreDevToolsEnabled)
  BOOL_PROPERTY(AreDefaultContextMenusEnabled)
  BOOL_PROPERTY(AreHostObjectsAllowed)
  BOOL_PROPERTY(IsZoomControlEnabled)
  BOOL_PROPERTY(IsBuiltInErrorPageEnabled)
  BOOL_PROPERTY(AreBrowserAcceleratorKeysEnabled)
  BOOL_PROPERTY(IsPasswordAutosaveEnabled)
  BOOL_PROPERTY(IsGeneralAutofillEnabled)
  BOOL_PROPERTY(IsPinchZoomEnabled)
  BOOL_PROPERTY(IsSwipeNavigationEnabled)
  BOOL_PROPERTY(IsReputationCheckingRequired)
  BOOL_PROPERTY(IsNonClientRegionSupportEnabled)
#undef BOOL_PROPERTY
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* v) override {
    *v = co_text(L"engine default");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override {
    // Just the fact of a put is kept, not its text. A user agent set by the launcher would appear
    // as an extra entry and break the exact list in the test below.
    puts.emplace_back("UserAgent", true);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* v) override {
    *v = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS) override {
    puts.emplace_back("HiddenPdfToolbarItems", true);
    return S_OK;
  }

 private:
  int level_;
  std::string refuse_;
};

// ElementsAre checks the order and the number of puts as well as their values, so the eight
// entries here have to change together with the launcher's table.
TEST(Settings, TheTableReachesTheEngineExactly) {
  auto settings = make_com<RecordingSettings>(9);
  // The result is either an error or the names of the settings passed over. At level 9 each
  // interface is there, so that list must be empty.
  auto skipped = apply_webview_settings(settings.get());
  ASSERT_TRUE(skipped) << skipped.error().message;
  EXPECT_TRUE(skipped->empty());
  // Exactly these, each once; the user agent and everything else left to the engine.
  EXPECT_THAT(settings->puts,
              ElementsAre(Pair("IsStatusBarEnabled", false), Pair("AreDevToolsEnabled", false),
                          Pair("IsZoomControlEnabled", false), Pair("IsPinchZoomEnabled", false),
                          Pair("IsSwipeNavigationEnabled", false), Pair("IsScriptEnabled", true),
                          Pair("IsGeneralAutofillEnabled", true),
                          Pair("IsNonClientRegionSupportEnabled", true)));
}

TEST(Settings, AnOlderRuntimeGetsWhatItHasAndARefusalFails) {
  auto old = make_com<RecordingSettings>(4);  // up to ICoreWebView2Settings4
  auto skipped = apply_webview_settings(old.get());
  ASSERT_TRUE(skipped);
  // These three settings belong to Settings5, Settings6 and Settings9, all above level 4. A
  // missing interface is reported by the setting's name and is not an error.
  EXPECT_THAT(*skipped, ElementsAre("IsPinchZoomEnabled", "IsSwipeNavigationEnabled",
                                    "IsNonClientRegionSupportEnabled"));
  // Eight settings less the three skipped. Script and autofill come after the pinch and swipe
  // settings in the table, so five puts also show that a skipped setting does not stop those
  // behind it.
  EXPECT_EQ(old->puts.size(), 5u);

  auto refusing = make_com<RecordingSettings>(9, "AreDevToolsEnabled");
  auto refused = apply_webview_settings(refusing.get());
  ASSERT_FALSE(refused);
  // A setting that exists but is refused is an error that names it, unlike one the runtime lacks,
  // which is merely listed as skipped.
  EXPECT_THAT(refused.error().message, ::testing::StartsWith("failed to set AreDevToolsEnabled"));
  EXPECT_FALSE(apply_webview_settings(nullptr));
}

// --- The custom schemes ----------------------------------------------------------------------

TEST(Schemes, FiltersCatchEachSchemesHost) {
  // The scheme becomes the label in front of localhost, and the last star takes whatever path and
  // query follow. The host form adds a star where a host under the scheme goes, such as "error".
  EXPECT_EQ(scheme_filter("shell"), L"http://shell.localhost/*");
  EXPECT_EQ(scheme_filter("ipc"), L"http://ipc.localhost/*");
  EXPECT_EQ(scheme_host_filter("shell"), L"http://*.shell.localhost/*");
}

TEST(Schemes, AddressesBecomeTheCoresForm) {
  const std::vector<std::string> schemes = {"shell", "ipc"};
  struct Case {
    const char* url;
    std::optional<std::pair<std::string, std::string>> want;
  };
  // Path, query and fragment come through unchanged, with %3A still escaped; a missing path
  // becomes a slash, even before a query. Scheme and host match in any case and come out in lower
  // case. std::nullopt marks an address that belongs to no scheme.
  const Case cases[] = {
      {"http://shell.localhost/", {{"shell", "shell://localhost/"}}},
      {"http://shell.localhost", {{"shell", "shell://localhost/"}}},
      {"http://shell.localhost/main.js?x=1#top", {{"shell", "shell://localhost/main.js?x=1#top"}}},
      {"http://shell.localhost?x=1", {{"shell", "shell://localhost/?x=1"}}},
      {"http://ipc.localhost/plugin%3Awindow%7Ccenter",
       {{"ipc", "ipc://localhost/plugin%3Awindow%7Ccenter"}}},
      {"HTTP://IPC.LOCALHOST/greet", {{"ipc", "ipc://localhost/greet"}}},
      // A host under a scheme's host is the core's address on that host (the error page's).
      {"http://error.shell.localhost/", {{"shell", "shell://error/"}}},
      {"http://Error.Shell.localhost/retry?x#y", {{"shell", "shell://error/retry?x#y"}}},
      {"http://error.shell.localhost", {{"shell", "shell://error/"}}},
      // Other addresses are not ours, however close.
      {"http://a.b.shell.localhost/", std::nullopt},
      {"http://a@shell.localhost/", std::nullopt},
      {"http://error.shell.localhost:81/", std::nullopt},
      {"http://.shell.localhost/", std::nullopt},
      {"https://ipc.localhost/greet", std::nullopt},
      {"http://ipc.localhost:8080/greet", std::nullopt},
      {"http://ipc.localhost.example.com/greet", std::nullopt},
      {"http://xipc.localhost/greet", std::nullopt},
      {"http://asset.localhost/x", std::nullopt},
      {"http://localhost/ipc", std::nullopt},
      {"shell://localhost/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto got = scheme_address(c.url, schemes);
    // ASSERT ends the test on a mismatch, so c.want is not read below when it is empty. A refused
    // address that was meant to be refused passes here with nothing more to compare.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->scheme, c.want->first);
      EXPECT_EQ(got->uri, c.want->second);
    }
  }
}

// What the core navigates to and reads back: its own addresses go to the engine in the form
// the filters catch, and a page under a scheme's host comes back in the core's form; the front
// end keeps the name pages and the access rules know it by.
TEST(Schemes, AddressesBetweenTheCoreAndTheEngine) {
  const std::vector<std::string> schemes = {"shell", "ipc"};
  struct Case {
    const char* core;
    const char* engine;
  };
  // Pairs that survive the round trip: engine_address turns the left into the right and
  // core_address turns the right back. Addresses outside the schemes' hosts pass through both
  // unchanged.
  const Case both_ways[] = {
      {"shell://error/", "http://error.shell.localhost/"},
      {"shell://error/retry", "http://error.shell.localhost/retry"},
      {"https://play.quillmar.com/QUILLMAR.html?mp=1",
       "https://play.quillmar.com/QUILLMAR.html?mp=1"},
      {"http://shell.localhost/", "http://shell.localhost/"},
  };
  for (const auto& c : both_ways) {
    SCOPED_TRACE(c.core);
    EXPECT_EQ(engine_address(c.core, schemes), c.engine);
    EXPECT_EQ(core_address(c.engine, schemes), c.core);
  }
  // Tested one way because it does not come back: the front end's page stays under its http name
  // in core_address, as the last row above shows.
  EXPECT_EQ(engine_address("shell://localhost/index.html", schemes),
            "http://shell.localhost/index.html");
  // An address without a path gains a slash on the way to the engine.
  EXPECT_EQ(engine_address("shell://error", schemes), "http://error.shell.localhost/");
  // No form for a host that is not one label: left for the engine to fail.
  EXPECT_EQ(engine_address("shell://a.b/", schemes), "shell://a.b/");

  // An origin has no path, so no slash is added here, unlike in the addresses above. The front end
  // keeps its http origin, and the opaque origin "null" passes through as it is.
  EXPECT_EQ(core_origin("http://error.shell.localhost", schemes), "shell://error");
  EXPECT_EQ(core_origin("http://shell.localhost", schemes), "http://shell.localhost");
  EXPECT_EQ(core_origin("https://play.quillmar.com", schemes), "https://play.quillmar.com");
  EXPECT_EQ(core_origin("null", schemes), "null");
}

// A request as the engine hands it: method, URL, headers in order, and a content stream.
class FakeIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit FakeIterator(std::vector<std::pair<std::wstring, std::wstring>> items)
      : ComObject(IID_ICoreWebView2HttpHeadersCollectionIterator), items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    // Reading past the last header is refused, and the out pointers are left untouched, so a
    // reader has to ask for has before it reads.
    if (at_ >= items_.size()) return E_INVALIDARG;
    *name = co_text(items_[at_].first);
    *value = co_text(items_[at_].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < items_.size();
    return S_OK;
  }
  // Moves first and then answers whether a header stands at the new position, so a reader can loop
  // on the result. With one header the first call answers FALSE.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    ++at_;
    *has = at_ < items_.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> items_;
  size_t at_ = 0;
};

// Gives its headers through the iterator alone. The lookups by name answer E_NOTIMPL, so launcher
// code that came to depend on them would fail in these tests instead of passing by chance.
class FakeHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeHeaders(std::vector<std::pair<std::wstring, std::wstring>> items)
      : ComObject(IID_ICoreWebView2HttpRequestHeaders), items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR, LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR,
                                       ICoreWebView2HttpHeadersCollectionIterator**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) override {
    // made gives up its reference at the end of this method, so the out pointer needs one of its
    // own, taken by the AddRef below. Without it the caller would hold an iterator already
    // destroyed.
    auto made = make_com<FakeIterator>(items_);
    *it = made.get();
    (*it)->AddRef();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> items_;
};

// The engine's request, read-only: the put methods answer E_NOTIMPL. Each text getter allocates a
// new copy for the caller to free, while get_Content hands out the same stream each time, so its
// read position is shared.
class FakeRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  FakeRequest(std::wstring method, std::wstring uri,
              std::vector<std::pair<std::wstring, std::wstring>> headers,
              ComPtr<IStream> content = {})
      : ComObject(IID_ICoreWebView2WebResourceRequest),
        method_(std::move(method)),
        uri_(std::move(uri)),
        headers_(std::move(headers)),
        content_(std::move(content)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override {
    *v = co_text(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* v) override {
    *v = co_text(method_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** v) override {
    *v = content_.get();
    // A request without a body answers null with S_OK; the launcher has to take that as an empty
    // body, not as a failure.
    if (*v) (*v)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** v) override {
    auto made = make_com<FakeHeaders>(headers_);
    *v = made.get();
    (*v)->AddRef();
    return S_OK;
  }

 private:
  std::wstring method_, uri_;
  std::vector<std::pair<std::wstring, std::wstring>> headers_;
  ComPtr<IStream> content_;
};

TEST(Schemes, ARequestsHeadArrivesWhole) {
  auto request = make_com<FakeRequest>(
      L"POST", L"http://ipc.localhost/greet",
      std::vector<std::pair<std::wstring, std::wstring>>{{L"Content-Type", L"application/json"},
                                                         {L"Shell-Invoke-Key", L"k3y"},
                                                         {L"Origin", L"https://play.quillmar.com"},
                                                         {L"X-Name", L"Gr\u00fc\u00dfe"}});
  auto head = read_request_head(request.get());
  ASSERT_TRUE(head) << head.error().message;
  EXPECT_EQ(head->method, "POST");
  EXPECT_EQ(head->uri, "http://ipc.localhost/greet");
  // Names and values turn from UTF-16 into UTF-8, so the two non-ASCII letters become c3 bc and c3
  // 9f. The literal is split before the final e because a hex escape would take that letter as one
  // more digit.
  EXPECT_THAT(head->headers.items(),
              ElementsAre(Pair("Content-Type", "application/json"), Pair("Shell-Invoke-Key", "k3y"),
                          Pair("Origin", "https://play.quillmar.com"),
                          Pair("X-Name",
                               "Gr\xc3\xbc\xc3\x9f"
                               "e")));
  auto bare = make_com<FakeRequest>(L"GET", L"http://shell.localhost/",
                                    std::vector<std::pair<std::wstring, std::wstring>>{});
  head = read_request_head(bare.get());
  ASSERT_TRUE(head);
  // No headers at all is a success with an empty list, so the iterator's first answer of FALSE
  // must not be read as an error.
  EXPECT_TRUE(head->headers.items().empty());
}

// A stream that hands out `data` in pieces of at most `piece` bytes, then fails with `error`
// (or ends) once they are gone.
class PieceStream final : public ComObject<IStream> {
 public:
  PieceStream(std::string data, size_t piece, HRESULT error)
      : ComObject(IID_IStream), data_(std::move(data)), piece_(piece), error_(error) {}
  // Counts the Read calls, so that a test can show a body was not touched at all.
  size_t reads = 0;
  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG size, ULONG* got) override {
    ++reads;
    // The smallest of what is asked for, the piece size and what is left. "abcdef" in pieces of 4
    // gives 4 bytes, then 2, then 0.
    const size_t n = std::min({static_cast<size_t>(size), piece_, data_.size() - at_});
    // The error shows once the data has run out, so the bytes before it are delivered first. With
    // S_OK as error_ the stream just ends, giving 0 bytes and S_FALSE.
    if (n == 0 && FAILED(error_)) {
      *got = 0;
      return error_;
    }
    std::memcpy(out, data_.data() + at_, n);
    at_ += n;
    *got = static_cast<ULONG>(n);
    // A short piece answers S_FALSE although more may follow, so the code under test may not take
    // S_FALSE as the end of the body; zero bytes mark it.
    return n < size ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  std::string data_;
  size_t piece_;
  HRESULT error_;
  size_t at_ = 0;
};

// Reads a whole body without a loop: calls read_body_burst until it reports the end, then has the
// collector fill a request with the body and its state.
SchemeRequest read_all(IStream* stream, size_t limit, size_t burst, int* turns = nullptr) {
  BodyCollector body(limit);
  // Starts at 1 because the call that reports the end leaves the loop without being counted there.
  int n = 1;
  while (!read_body_burst(stream, body, burst)) ++n;
  if (turns) *turns = n;
  SchemeRequest request;
  body.finish(request);
  return request;
}

TEST(Schemes, BodiesAreReadUnderTheCapAndAFailureIsNeverComplete) {
  struct Case {
    const char* what;
    std::string data;
    size_t piece;
    HRESULT end;
    BodyState state;
    std::string body;
  };
  // The limit passed below is 8, so eight bytes are still complete and nine are too large. Going
  // over the limit counts before a later stream error, and each state but Complete leaves the body
  // empty, not cut short.
  const Case cases[] = {
      {"in pieces", "abcdef", 2, S_OK, BodyState::Complete, "abcdef"},
      {"exactly the limit", "abcdefgh", 3, S_OK, BodyState::Complete, "abcdefgh"},
      {"one byte over", "abcdefghi", 4, S_OK, BodyState::TooLarge, ""},
      {"over, then an error", std::string(20, 'x'), 20, E_FAIL, BodyState::TooLarge, ""},
      {"cut short", "abc", 1, HRESULT_FROM_WIN32(ERROR_BROKEN_PIPE), BodyState::Failed, ""},
      {"nothing, then an error", "", 1, E_FAIL, BodyState::Failed, ""},
      {"empty", "", 1, S_OK, BodyState::Complete, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto stream = make_com<PieceStream>(c.data, c.piece, c.end);
    // The burst of 1 MiB is far above each body here, so the limit of 8 bytes is what decides the
    // outcome.
    SchemeRequest got = read_all(stream.get(), 8, size_t{1} << 20);
    EXPECT_EQ(got.body_state, c.state);
    EXPECT_EQ(got.body.view(), c.body);
    // An error text goes with Failed and with no other state; a body over the limit is told by its
    // state alone.
    EXPECT_EQ(got.body_error.empty(), c.state != BodyState::Failed);
  }
  // No stream at all is an empty body (a GET).
  SchemeRequest none = read_all(nullptr, 8, 8);
  EXPECT_EQ(none.body_state, BodyState::Complete);
  EXPECT_TRUE(none.body.empty());
}

TEST(Schemes, ALongBodyIsReadInBurstsFromARealStream) {
  // The system's own memory stream, as the engine's content stream would be.
  std::string data(300 * 1024, '\0');
  // As 7 shares no factor with 256, the bytes run through all 256 values before they repeat. Zeros
  // are among them, so a reader that treated the body as null-terminated text would be caught.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  IStream* raw =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size()));
  ASSERT_NE(raw, nullptr);
  // The new stream comes with one reference that belongs to the caller; adopt takes that one over
  // instead of adding a second.
  auto stream = ComPtr<IStream>::adopt(raw);
  int turns = 0;
  SchemeRequest got = read_all(stream.get(), kMaxRequestBodyBytes, 64 * 1024, &turns);
  EXPECT_EQ(got.body_state, BodyState::Complete);
  EXPECT_EQ(got.body.view(), data);
  // A lower bound and not an exact count, because the end may be noticed in the fifth call or need
  // one more that reads nothing.
  EXPECT_GE(turns, 5);  // 300 KiB in bursts of 64 KiB: the main thread had its turns between
}

TEST(Schemes, ResponseHeadersKeepOnlyWhatCannotBreakTheList) {
  Headers headers;
  headers.add("Content-Type", "text/html");
  headers.add("Access-Control-Allow-Origin", "*");
  // The CR LF in this value would start a header line of its own in the joined text. This one, the
  // name with a colon and the empty name are left out whole instead of being repaired.
  headers.add("X-Split", "a\r\nSet-Cookie: stolen=1");
  headers.add("Bad:Name", "x");
  headers.add("", "nameless");
  headers.add("X-Text",
              "Gr\xc3\xbc\xc3\x9f"
              "e");
  // CR LF stands between headers and not after the last one, and the UTF-8 value is widened to
  // UTF-16 for the engine.
  EXPECT_EQ(response_header_text(headers),
            L"Content-Type: text/html\r\nAccess-Control-Allow-Origin: *\r\nX-Text: "
            L"Gr\u00fc\u00dfe");
  EXPECT_EQ(response_header_text(Headers{}), L"");
  EXPECT_STREQ(reason_phrase(200), L"OK");
  EXPECT_STREQ(reason_phrase(500), L"Internal Server Error");
  // A status without a known phrase gives an empty text, not null.
  EXPECT_STREQ(reason_phrase(299), L"");
}

// --- Requests served through the core ----------------------------------------------------------

// A loop whose posted tasks run when the test says.
class StepLoop final : public EventLoop {
 public:
  std::vector<std::function<void()>> tasks;
  // Keeps the task and reports success; nothing runs until the test calls run_pending, so a test
  // can look at the state between two turns.
  bool post(std::function<void()> task) override {
    tasks.push_back(std::move(task));
    return true;
  }
  int run() override { return 0; }
  void quit(int) override {}
  Clock::time_point now() const override { return Clock::now(); }
  // A timer is accepted but its task is dropped, so nothing tested with this loop may depend on
  // one firing.
  TimerId run_after(std::chrono::milliseconds, std::function<void()>) override { return 1; }
  void cancel_timer(TimerId) override {}
  // Runs what is queued now (not what those tasks queue); answers how many ran.
  size_t run_pending() {
    // The queue is moved aside first because a running task may post again, which would otherwise
    // change the vector being walked. What it posts waits for the next call, so one call is one
    // turn of the loop.
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& task : now) task();
    return now.size();
  }
};

struct Answered {
  int status = 0;
  std::wstring reason, headers;
  std::string body;
};

// Carries the answer in the plain member what, which FakeEnvironment fills and FakeArgs reads
// directly. That is why the COM getters can answer E_NOTIMPL.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  FakeResponse() : ComObject(IID_ICoreWebView2WebResourceResponse) {}
  Answered what;
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }
};

class FakeEnvironment final : public ComObject<ICoreWebView2Environment> {
 public:
  FakeEnvironment() : ComObject(IID_ICoreWebView2Environment) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    // The content stream is read to its end here, while the response is being made, so what is
    // complete before put_Response copies it.
    auto made = make_com<FakeResponse>();
    made->what.status = status;
    // The launcher may pass null for either text; assigning a null pointer to a std::wstring is
    // not allowed, so it becomes an empty one.
    made->what.reason = reason ? reason : L"";
    made->what.headers = headers ? headers : L"";
    // What the engine would read from the content stream.
    BodyCollector all;
    while (!read_body_burst(content, all, size_t{1} << 20)) {
    }
    SchemeRequest read;
    all.finish(read);
    made->what.body = std::string(read.body.view());
    *out = made.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
};

// The engine's side of one request: what it was answered, and whether it was let go.
struct EngineSide {
  // Empty until a response is put, which tells a request left to the engine from one answered with
  // an empty body.
  std::optional<Answered> answer;
  bool completed = false;
  bool deferred = false;
};

// Completing sets a flag in the test's EngineSide, held by reference, so the side has to outlive
// the deferral and whatever in the launcher still holds it.
class FakeDeferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  explicit FakeDeferral(EngineSide& side) : ComObject(IID_ICoreWebView2Deferral), side_(side) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    side_.completed = true;
    return S_OK;
  }

 private:
  EngineSide& side_;
};

class FakeArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  FakeArgs(ComPtr<ICoreWebView2WebResourceRequest> request, EngineSide& side)
      : ComObject(IID_ICoreWebView2WebResourceRequestedEventArgs),
        request_(std::move(request)),
        side_(side) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    *out = request_.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // The cast holds because responses in these tests come from FakeEnvironment, which makes
    // FakeResponse objects. The answer is copied, so the test can read it after the response has
    // been released.
    side_.answer = static_cast<FakeResponse*>(response)->what;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    side_.deferred = true;
    // Each call makes a deferral that reports to the same side, so the test sees the completion
    // without holding the deferral itself.
    auto made = make_com<FakeDeferral>(side_);
    *out = made.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* c) override {
    *c = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    return S_OK;
  }

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  EngineSide& side_;
};

struct Served {
  std::string scheme;
  SchemeRequest request;
  // Keeping this keeps the request open. Dropping it without a call has the request answered with
  // 500, which the tests below bring about by clearing the list.
  SchemeResponder responder;
};

// A handler that asks for every body, charged to `budget`, and keeps each request, its head and
// body joined, once the body is read.
SchemeHandler reading_handler(std::vector<Served>& served,
                              std::shared_ptr<BodyBudget> budget = nullptr) {
  // served is held by reference and must outlive the handler and each callback it returns, while
  // the budget is shared.
  return [&served, budget](std::string_view scheme, SchemeRequest head,
                           SchemeResponder responder) -> BodyPlan {
    // The plan pairs the callback for the finished body with the budget to charge. The head is
    // copied into the callback because the body may be finished on a later turn, long after this
    // call has returned.
    return {[&served, scheme = std::string(scheme), head, responder](SchemeRequest read) {
              // The captured head is const inside the lambda, so a copy of it is filled with the
              // body's parts.
              SchemeRequest whole = head;
              whole.body = std::move(read.body);
              whole.body_state = read.body_state;
              whole.body_error = std::move(read.body_error);
              // The charge travels with the body: as long as the entry in served keeps it, its
              // bytes stay counted in the budget.
              whole.body_charge = std::move(read.body_charge);
              served.push_back({scheme, std::move(whole), responder});
            },
            budget};
  };
}

TEST(SchemeBridge, ABodyIsReadInTurnsAndTheCoresAnswerReachesTheEngine) {
  StepLoop loop;
  auto environment = make_com<FakeEnvironment>();
  const std::vector<std::string> schemes = {"shell", "ipc"};
  std::vector<Served> served;
  auto budget = std::make_shared<BodyBudget>();
  SchemeHandler handler = reading_handler(served, budget);

  const std::string body(2 * 1024 * 1024 + 5, 'b');  // more than two bursts
  auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                         static_cast<UINT>(body.size())));
  EngineSide side;
  auto request = make_com<FakeRequest>(
      L"POST", L"http://ipc.localhost/plugin%3Awindow%7Ccenter",
      std::vector<std::pair<std::wstring, std::wstring>>{
          {L"Shell-Invoke-Key", L"k"}, {L"Content-Type", L"application/octet-stream"}},
      stream);
  auto args = make_com<FakeArgs>(ComPtr<ICoreWebView2WebResourceRequest>(request.get()), side);
  serve_scheme_request(loop, environment.get(), args.get(), schemes, handler);

  // The engine waits; nothing reaches the core until the body has ended, a burst per turn.
  EXPECT_TRUE(side.deferred);
  // The loop also stops when a turn had nothing to run, so a body that is never delivered fails
  // the checks below instead of hanging the test.
  size_t turns = 0;
  while (served.empty() && loop.run_pending() > 0) ++turns;
  // Two turns for a body of more than two bursts: the first burst is read inside
  // serve_scheme_request itself, and the loop's turns read the rest.
  EXPECT_EQ(turns, 2u);
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].scheme, "ipc");
  EXPECT_EQ(served[0].request.method, "POST");
  EXPECT_EQ(served[0].request.uri, "ipc://localhost/plugin%3Awindow%7Ccenter");
  EXPECT_THAT(
      served[0].request.headers.items(),
      ElementsAre(Pair("Shell-Invoke-Key", "k"), Pair("Content-Type", "application/octet-stream")));
  EXPECT_EQ(served[0].request.body_state, BodyState::Complete);
  EXPECT_EQ(served[0].request.body.size(), body.size());
  EXPECT_EQ(budget->in_use(), body.size());  // charged until the core lets the body go
  // The budget follows the charge object and not the bytes: in_use drops to 0 while the body
  // itself is still in served.
  served[0].request.body_charge.reset();
  EXPECT_EQ(budget->in_use(), 0u);
  // Reading the body to its end does not let the engine go on; the deferral stays open until there
  // is an answer.
  EXPECT_FALSE(side.completed);

  SchemeResponse response;
  response.status = 200;
  response.headers.add("Content-Type", "application/json");
  response.headers.add("Access-Control-Allow-Origin", "*");
  response.body = Bytes(std::string("{\"ok\":true}"));
  served[0].responder(response);
  served[0].responder(response);  // a second answer is not the engine's business
  // The responder was called on the loop's own thread, so the answer is there without another
  // run_pending, unlike an answer given from a worker.
  ASSERT_TRUE(side.answer);
  EXPECT_EQ(side.answer->status, 200);
  EXPECT_EQ(side.answer->reason, L"OK");
  EXPECT_EQ(side.answer->headers,
            L"Content-Type: application/json\r\nAccess-Control-Allow-Origin: *");
  EXPECT_EQ(side.answer->body, "{\"ok\":true}");
  EXPECT_TRUE(side.completed);
}

TEST(SchemeBridge, OthersAreLeftToTheEngineAndAnUnansweredRequestNeverReachesTheNetwork) {
  StepLoop loop;
  auto environment = make_com<FakeEnvironment>();
  const std::vector<std::string> schemes = {"shell", "ipc"};
  std::vector<Served> served;
  SchemeHandler handler = reading_handler(served);

  // An address that is none of ours: no deferral, no answer, the engine goes on.
  EngineSide other;
  // The port alone makes this address foreign, the same rule that scheme_address keeps.
  auto foreign = make_com<FakeRequest>(L"GET", L"http://ipc.localhost:81/x",
                                       std::vector<std::pair<std::wstring, std::wstring>>{});
  serve_scheme_request(
      loop, environment.get(),
      make_com<FakeArgs>(ComPtr<ICoreWebView2WebResourceRequest>(foreign.get()), other).get(),
      schemes, handler);
  // Runs whatever might have been posted, so that the checks below also cover work put off to a
  // later turn.
  loop.run_pending();
  EXPECT_TRUE(served.empty());
  EXPECT_FALSE(other.deferred);
  EXPECT_FALSE(other.answer);

  // A request the core lets go unanswered (a wrong invoke key) is answered 500, empty.
  EngineSide dropped;
  auto shell = make_com<FakeRequest>(L"GET", L"http://shell.localhost/index.html",
                                     std::vector<std::pair<std::wstring, std::wstring>>{});
  // The arguments are a temporary released at the end of this statement. The answer expected
  // further down can reach them only if the bridge has taken a reference of its own.
  serve_scheme_request(
      loop, environment.get(),
      make_com<FakeArgs>(ComPtr<ICoreWebView2WebResourceRequest>(shell.get()), dropped).get(),
      schemes, handler);
  ASSERT_EQ(served.size(), 1u);  // no body: handed over at once
  EXPECT_EQ(served[0].request.uri, "shell://localhost/index.html");
  EXPECT_FALSE(dropped.completed);
  // Destroys the kept responder without calling it. Nothing else happens between the checks, and
  // the loop is not run, so the 500 comes from this alone and at once.
  served.clear();
  ASSERT_TRUE(dropped.answer);
  EXPECT_EQ(dropped.answer->status, 500);
  EXPECT_TRUE(dropped.answer->body.empty());
  EXPECT_TRUE(dropped.completed);
}

// The core sees the head before any byte of the body is read: a request it settles from the
// head (a wrong invoke key: dropped) never has its body read; one it asks the body of is read
// under the budget, and refused, keeping nothing, when the budget has no room for it.
TEST(SchemeBridge, TheBodyIsReadOnlyWhenTheCoreAsksAndUnderItsBudget) {
  StepLoop loop;
  auto environment = make_com<FakeEnvironment>();
  const std::vector<std::string> schemes = {"ipc"};
  // Room for 8 bytes against a body of 6: with 2 held elsewhere 2 + 6 = 8 just fits, with 3 held 3
  // + 6 = 9 does not.
  auto budget = std::make_shared<BodyBudget>(8);
  struct Case {
    const char* what;
    bool wanted;
    size_t held;  // what other bodies hold of the budget
    BodyState state;
  };
  const std::vector<Case> cases = {
      {"dropped from the head", false, 0, BodyState::Complete},
      {"under the budget", true, 2, BodyState::Complete},
      {"over the budget", true, 3, BodyState::OverBudget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stands for another body that holds part of the budget. It is made anew in each round and
    // gives its bytes back at the round's end, so the cases do not add up.
    BodyCharge other(budget);
    ASSERT_TRUE(other.add(c.held));
    std::vector<Served> served;
    std::vector<std::string> heads;
    SchemeHandler reading = reading_handler(served, budget);
    SchemeHandler handler = [&](std::string_view scheme, SchemeRequest head,
                                SchemeResponder responder) {
      // Recorded before the decision, so the check on heads below covers the dropped request too
      // and shows that the handler ran exactly once.
      heads.push_back(head.uri);
      EXPECT_TRUE(head.body.empty());
      if (!c.wanted) return BodyPlan{};  // the responder goes unanswered
      return reading(scheme, std::move(head), std::move(responder));
    };
    // Pieces of 4 make the refusal come part-way: with 3 held the first piece still fits at 7, and
    // the other 2 bytes would make 9.
    auto stream = make_com<PieceStream>("abcdef", 4, S_OK);
    EngineSide side;
    auto request = make_com<FakeRequest>(L"POST", L"http://ipc.localhost/greet",
                                         std::vector<std::pair<std::wstring, std::wstring>>{},
                                         ComPtr<IStream>(stream.get()));
    auto args = make_com<FakeArgs>(ComPtr<ICoreWebView2WebResourceRequest>(request.get()), side);
    serve_scheme_request(loop, environment.get(), args.get(), schemes, handler);
    loop.run_pending();
    EXPECT_EQ(heads, std::vector<std::string>{"ipc://localhost/greet"});
    if (!c.wanted) {
      // Not one Read call: the stream was left alone, which an empty served list by itself would
      // not prove.
      EXPECT_EQ(stream->reads, 0u);
      EXPECT_TRUE(served.empty());
      ASSERT_TRUE(side.answer);
      EXPECT_EQ(side.answer->status, 500);
      continue;
    }
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].request.body_state, c.state);
    const std::string kept = c.state == BodyState::Complete ? "abcdef" : "";
    EXPECT_EQ(served[0].request.body.view(), kept);
    // A refused body gives back what it had charged, so 3 remain in use; a complete one counts in
    // full, 2 + 6 = 8.
    EXPECT_EQ(budget->in_use(), c.held + kept.size());
    served.clear();
    EXPECT_EQ(budget->in_use(), c.held);
  }
}

TEST(SchemeBridge, AnAnswerFromAnotherThreadReachesTheEngineOnTheMainThread) {
  StepLoop loop;
  auto environment = make_com<FakeEnvironment>();
  const std::vector<std::string> schemes = {"ipc"};
  SchemeResponder kept;
  SchemeHandler handler = [&](std::string_view, SchemeRequest, SchemeResponder responder) {
    // Moving the responder out keeps the request open after the handler returns. The empty plan
    // asks for no body, and without this line the request would be answered with 500 at once.
    kept = std::move(responder);
    return BodyPlan{};
  };
  EngineSide side;
  auto request = make_com<FakeRequest>(L"POST", L"http://ipc.localhost/greet",
                                       std::vector<std::pair<std::wstring, std::wstring>>{});
  auto args = make_com<FakeArgs>(ComPtr<ICoreWebView2WebResourceRequest>(request.get()), side);
  serve_scheme_request(loop, environment.get(), args.get(), schemes, handler);
  ASSERT_TRUE(kept);

  // The responder is moved into the thread's lambda, so it is called on the worker and the test
  // keeps no copy that could answer as well.
  std::thread worker([answer = std::move(kept)]() mutable {
    SchemeResponse response;
    response.status = 204;
    answer(std::move(response));
  });
  // Joined before anything is checked: the worker has then given its answer, and reading side and
  // the loop's plain task vector cannot race with it.
  worker.join();
  EXPECT_FALSE(side.answer);  // not on the worker
  // The worker's answer comes as a single posted task, and running it here on the test's thread is
  // what hands the response to the engine.
  EXPECT_EQ(loop.run_pending(), 1u);
  ASSERT_TRUE(side.answer);
  EXPECT_EQ(side.answer->status, 204);
  EXPECT_TRUE(side.completed);
}

// --- Start-up scripts --------------------------------------------------------------------------

TEST(StartupScripts, OneGuardLineAndTheScriptUnchanged) {
  // The script relies on line breaks instead of semicolons, ends in a newline and holds a
  // non-ASCII letter, so joining, trimming or wrapping it would show in the comparison below.
  const std::string script = "const shared = 1\nfunction f() { return '\u00e9' }\n";
  const std::wstring guarded =
      guarded_startup_script(script, {"shell://error/", "http://x/\"q\"\\"});
  // The first line feed has to be the one that ends the guard. A guard of exactly one line moves
  // the script's own line numbers by one and no more.
  const size_t line_end = guarded.find(L'\n');
  ASSERT_NE(line_end, std::wstring::npos);
  // The script's own text follows the guard whole, so its top-level declarations stay global.
  EXPECT_EQ(guarded.substr(line_end + 1), widen(script));
  const std::wstring guard = guarded.substr(0, line_end);
  // The page addresses are written as a JavaScript array, with a backslash before each quote and
  // backslash, so an address cannot end its string early. On a frame or a listed page the throw
  // stops the script before its own statements run.
  EXPECT_EQ(guard,
            L"if (window !== window.top || [\"shell://error/\",\"http://x/\\\"q\\\"\\\\\"]"
            L".some(function (p) { return location.href.startsWith(p) })) "
            L"throw 'quillmar: start-up scripts run in the top document of launcher pages only';");
  // Without scriptless pages the list is empty, and the top-document test stays.
  EXPECT_EQ(guarded_startup_script("x", {}).substr(0, 35), L"if (window !== window.top || [].som");
}

}  // namespace
}  // namespace quillmar::platform::win32
