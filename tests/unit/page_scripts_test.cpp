// The start-up script list: its order, how values are filled in, and where the invoke key goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/builder.h"
#include "app/compiled_context.h"
#include "bridge/page_scripts.h"
#include "platform/sim/sim_platform.h"
#include "platform/target_system.h"

namespace quillmar {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

size_t count(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

std::string body_of(std::string_view script) {
  return std::string(script.substr(0, script.size()));
}

TEST(PageScriptsTest, ScriptsComeInTheirOrder) {
  std::string invoke = render_invoke_script("KEY");
  PageScriptInputs in;
  in.invoke_script = invoke;
  in.window_label = "main";
  in.webview_label = "main";
  in.freeze_prototype = true;
  in.group_scripts = {"var first = 1", "var second = 2"};
  in.api_scripts = {"window.__SHELL__ = {}"};
  in.webview_scripts = {"var own = 1"};
  auto scripts = assemble_page_scripts(in);
  ASSERT_EQ(scripts.size(), 9u);
  EXPECT_EQ(scripts[0], page_script::ipc_global);
  EXPECT_EQ(scripts[1], page_script::base);
  EXPECT_EQ(scripts[2], invoke);
  EXPECT_THAT(scripts[3], HasSubstr("label: \"main\""));
  // The core bundle: one function scope holding, in order, the freeze, the pattern, the
  // dispatcher, the core functions and event delivery.
  const std::string& bundle = scripts[4];
  EXPECT_THAT(bundle, StartsWith("(function () {\n" + body_of(page_script::freeze_prototype)));
  size_t pattern = bundle.find("__SHELL_PATTERN__");
  size_t dispatcher = bundle.find(page_script::ipc_dispatcher);
  size_t core = bundle.find("transformCallback");
  size_t listeners = bundle.find(page_script::listeners);
  EXPECT_LT(pattern, dispatcher);
  EXPECT_LT(dispatcher, core);
  EXPECT_LT(core, listeners);
  EXPECT_NE(listeners, std::string::npos);
  EXPECT_THAT(bundle, HasSubstr("JSON.parse('{\"pattern\":\"brownfield\"}')"));
  // The page is told the system the build is for.
  const std::string os = platform::kTargetIsWindows ? "windows" : "linux";
  EXPECT_THAT(bundle, HasSubstr("const osName = JSON.parse('\"" + os + "\"')"));
  EXPECT_THAT(bundle, HasSubstr("const protocolScheme = JSON.parse('\"http\"')"));
  EXPECT_EQ(scripts[5], "(function () {\nvar first = 1\n})()");
  EXPECT_EQ(scripts[6], "(function () {\nvar second = 2\n})()");
  EXPECT_EQ(scripts[7], "window.__SHELL__ = {}");
  EXPECT_EQ(scripts[8], "var own = 1");
  for (const auto& s : scripts) EXPECT_THAT(s, Not(HasSubstr("__TEMPLATE_")));

  in.freeze_prototype = false;
  EXPECT_THAT(assemble_page_scripts(in)[4], Not(HasSubstr(page_script::freeze_prototype)));
}

TEST(PageScriptsTest, ValuesWithQuotesAndBackslashesAreEscaped) {
  std::string key = R"(k'e\y")";
  std::string invoke = render_invoke_script(key);
  // JSON gives "k'e\\y\"", then every backslash and single quote gets one more backslash.
  EXPECT_THAT(invoke, HasSubstr(R"(const invokeKey = JSON.parse('"k\'e\\\\y\\""'))"));
  EXPECT_THAT(invoke, HasSubstr(R"(JSON.parse('"plugin:__SHELL_CHANNEL__|fetch"'))"));

  PageScriptInputs in;
  in.invoke_script = invoke;
  in.window_label = R"(w"in\dow)";
  in.webview_label = "it's";
  auto scripts = assemble_page_scripts(in);
  EXPECT_THAT(scripts[3], HasSubstr(R"(currentWindow: { label: "w\"in\\dow" })"));
  EXPECT_THAT(scripts[3], HasSubstr(R"(currentWebview: { label: "it's" })"));
}

TEST(PageScriptsTest, TheWindowGetsTheListWithTheKeyOnlyInTheInvokeScript) {
  platform::sim::SimPlatform sim;
  auto context = build_context();
  ASSERT_TRUE(context);
  Builder builder;
  builder.invoke_key = "Hk7=x.Q2]rT9@z5&aB#1";
  Application app(sim, std::move(*context), std::move(builder));
  ASSERT_TRUE(app.setup());
  const auto& scripts = sim.window("main")->webview_spec().startup_scripts;
  ASSERT_GE(scripts.size(), 6u);
  EXPECT_EQ(scripts.front(), page_script::ipc_global);
  // The public API comes last: the __SHELL__ object, then the opener namespace it adds to it.
  EXPECT_EQ(scripts[scripts.size() - 2], page_script::api_global);
  EXPECT_EQ(scripts.back(), page_script::opener_api);
  size_t with_key = 0;
  for (const auto& s : scripts) with_key += count(s, "Hk7=x.Q2]rT9@z5&aB#1");
  EXPECT_EQ(with_key, 1u);
  EXPECT_EQ(count(scripts[2], "Hk7=x.Q2]rT9@z5&aB#1"), 1u);
}

}  // namespace
}  // namespace quillmar
