// Keys pressed in the web view: the page's report of a key it left alone, and the key message the
// window's shortcut table is offered for a press the engine saw first.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/webview2_keys.h"

namespace quillmar::platform::win32 {
namespace {

TEST(UnhandledKeyReport, OnlyTheReportsExactShapeIsAKey) {
  struct Case {
    const char* json;
    std::optional<UnhandledKey> key;
  };
  const Case cases[] = {
      {R"(["unhandled-key","F11",false,false,false,false])", UnhandledKey{"F11"}},
      {R"(["unhandled-key","Enter",true,false,false,false])",
       UnhandledKey{"Enter", true, false, false, false}},
      {R"(["unhandled-key","a",true,true,true,true])", UnhandledKey{"a", true, true, true, true}},
      // A page's own message of another shape, or a broken one, is no key.
      {R"(["unhandled-key","F11",false,false,false])", std::nullopt},
      {R"(["unhandled-key","F11",0,false,false,false])", std::nullopt},
      {R"(["unhandled-key","",false,false,false,false])", std::nullopt},
      {R"(["unhandled-key",11,false,false,false,false])", std::nullopt},
      {R"(["other","F11",false,false,false,false])", std::nullopt},
      {R"({"key":"F11"})", std::nullopt},
      {R"("F11")", std::nullopt},
      {R"([)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto key = unhandled_key_report(c.json);
    ASSERT_EQ(key.has_value(), c.key.has_value());
    if (!key) continue;
    EXPECT_EQ(key->key, c.key->key);
    EXPECT_EQ(key->alt, c.key->alt);
    EXPECT_EQ(key->ctrl, c.key->ctrl);
    EXPECT_EQ(key->shift, c.key->shift);
    EXPECT_EQ(key->super, c.key->super);
  }
}

// What the window's table is offered: a press as the key message it would have been (Alt held
// makes it a system key, which the table's Alt shortcuts answer); a release is not offered.
TEST(ShortcutKeyMessage, APressBecomesTheKeyMessageAndAReleaseIsNotOffered) {
  const auto window = reinterpret_cast<HWND>(0x1234);
  auto press = shortcut_key_message(window, false, true, VK_F5, 0x003F0001);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->hwnd, window);
  EXPECT_EQ(press->message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(press->wParam, static_cast<WPARAM>(VK_F5));
  EXPECT_EQ(press->lParam, 0x003F0001);

  auto system = shortcut_key_message(window, true, true, 'K', 0x20250001);
  ASSERT_TRUE(system);
  EXPECT_EQ(system->message, static_cast<UINT>(WM_SYSKEYDOWN));

  EXPECT_FALSE(shortcut_key_message(window, false, false, VK_F5, 0));
  EXPECT_FALSE(shortcut_key_message(nullptr, false, true, VK_F5, 0));
}

}  // namespace
}  // namespace quillmar::platform::win32
