// Downloads in the WebView2 web view: the facts the core decides on, taken from the navigations
// the engine reported, and a refused download cancelled before anything is written.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/com_object.h"
#include "platform/win32/webview2_downloads.h"

namespace quillmar::platform::win32 {
namespace {

TEST(RecentNavigations, TheLatestNavigationToTheAddressSaysWhereAndWho) {
  RecentNavigations navigations;
  navigations.started("https://game.example/save.dat", true, false);
  navigations.started("https://ads.example/file.exe", false, true);
  navigations.started("https://game.example/save.dat", true, true);
  for (int i = 0; i < 40; ++i)
    navigations.started("https://game.example/p" + std::to_string(i), true, true);
  navigations.started("https://game.example/late.dat", true, true);

  struct Case {
    const char* url;
    bool top_document;
    bool user_gesture;
  };
  const Case cases[] = {
      // Forgotten among many later navigations: counted as not the player's.
      {"https://game.example/save.dat", true, false},
      {"https://ads.example/file.exe", true, false},
      {"https://game.example/late.dat", true, true},
      {"https://game.example/p39", true, true},
      // No navigation behind it (a script's own download): not the player's.
      {"https://game.example/other.dat", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto facts = navigations.facts(c.url, "name");
    EXPECT_EQ(facts.url, c.url);
    EXPECT_EQ(facts.suggested_name, "name");
    EXPECT_EQ(facts.top_document, c.top_document);
    EXPECT_EQ(facts.user_gesture, c.user_gesture);
  }

  RecentNavigations fresh;
  fresh.started("https://ads.example/file.exe", false, true);
  fresh.started("https://game.example/save.dat", true, true);
  EXPECT_FALSE(fresh.facts("https://ads.example/file.exe", "").top_document);
  EXPECT_TRUE(fresh.facts("https://ads.example/file.exe", "").user_gesture);
  EXPECT_TRUE(fresh.facts("https://game.example/save.dat", "").top_document);
}

TEST(FileNameOf, TheLastPartOfTheEnginesPath) {
  EXPECT_EQ(file_name_of(L"C:\\Users\\p\\Downloads\\save.dat"), "save.dat");
  EXPECT_EQ(file_name_of(L"C:/Users/p/Downloads/r\u00e9sum\u00e9.txt"), "r\xc3\xa9sum\xc3\xa9.txt");
  EXPECT_EQ(file_name_of(L"plain"), "plain");
  EXPECT_EQ(file_name_of(L""), "");
}

// The engine's arguments, recording what they are told.
class FakeDownloadArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
 public:
  FakeDownloadArgs() : ComObject(IID_ICoreWebView2DownloadStartingEventArgs) {}
  BOOL cancel = FALSE;
  bool path_set = false;
  bool deferred = false;
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override {
    path_set = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override {
    deferred = true;
    return E_NOTIMPL;
  }
};

// A loop that never runs what it is given: nothing may wait on it here.
class NoLoop final : public EventLoop {
 public:
  bool post(std::function<void()>) override { return false; }
  int run() override { return 0; }
  void quit(int) override {}
  Clock::time_point now() const override { return Clock::now(); }
  TimerId run_after(std::chrono::milliseconds, std::function<void()>) override { return 1; }
  void cancel_timer(TimerId) override {}
};

TEST(CarryOutDownload, ARefusalOrNoWayToAskCancelsBeforeAnythingIsWritten) {
  NoLoop loop;
  auto refused = make_com<FakeDownloadArgs>();
  carry_out_download(loop, nullptr, refused.get(), DownloadDecision{}, "save.dat");
  EXPECT_TRUE(refused->cancel);
  EXPECT_FALSE(refused->deferred);
  EXPECT_FALSE(refused->path_set);

  // Allowed, but the engine gives no deferral to hold it while the player is asked.
  auto undeferred = make_com<FakeDownloadArgs>();
  carry_out_download(loop, nullptr, undeferred.get(), DownloadDecision{true, "C:\\"}, "save.dat");
  EXPECT_TRUE(undeferred->deferred);
  EXPECT_TRUE(undeferred->cancel);
  EXPECT_FALSE(undeferred->path_set);
}

}  // namespace
}  // namespace quillmar::platform::win32
