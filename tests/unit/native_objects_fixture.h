// An application on the in-memory platform with the built-in groups, a window `main` showing
// the local front end, and calls dispatched as the transport would. Some menu commands answer
// from the main thread's queue after a worker task: calls run the queue until answered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"
#include "tests/unit/worker_answer.h"

namespace quillmar::testing {

inline constexpr std::string_view kLocalPage = "shell://localhost/";
inline constexpr std::string_view kGamePage = "https://play.quillmar.com/QUILLMAR.html?mp=1";

class NativeObjectsTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  NativeObjectsTest() : app_(sim_, context(), Builder{}) {}

  static ApplicationContext context() {
    ApplicationContext context;
    context.config.product_name = "Quillmar";
    context.config.version = "0.1.0";
    auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    EXPECT_TRUE(authority.ok());
    if (authority) context.authority = *authority;
    return context;
  }

  void SetUp() override {
    dropped_before_ = Responder::dropped_count();
    sim_.data_dir.clear();  // no profile folder on disk
    for (auto& group : make_builtin_groups(app_.events())) {
      ASSERT_TRUE(app_.register_group(std::move(group)).ok());
    }
    open_window("main");
  }

  void TearDown() override {
    sim_.loop().quit(0);
    sim_.loop().run();
    app_.workers().join();
    EXPECT_EQ(Responder::dropped_count(), dropped_before_) << "a call was never answered";
  }

  void open_window(const std::string& label, std::string_view page = kLocalPage) {
    WindowConfig config;
    config.label = label;
    config.title = "Quillmar";
    config.width = 1280;
    config.height = 720;
    config.url = std::string(page);
    ASSERT_TRUE(app_.create_window(config).ok());
  }

  std::shared_ptr<WindowEntry> entry(std::string_view label = "main") { return app_.window(label); }
  platform::sim::SimWindow& window(std::string_view label = "main") { return *sim_.window(label); }
  platform::sim::SimWindowMenus& menus(std::string_view label = "main") {
    return window(label).sim_menus();
  }

  // Sends `command` (a full command name) from the page at `page` in window `label`, runs the
  // main thread until it is answered, then runs what the answer queued. The access tables
  // grant these commands to window `main` only: calls from other windows are handed to their
  // group directly, as dispatch would after an access check that admitted them.
  std::shared_ptr<WorkerAnswer> call(std::string_view command, json body = json::object(),
                                     std::string_view label = "main",
                                     std::string_view page = kLocalPage) {
    auto answer = std::make_shared<WorkerAnswer>();
    Responder responder([answer](CallOutcome outcome) { answer->set(std::move(outcome)); });
    if (label == "main") {
      InvokeRequest request;
      request.cmd = std::string(command);
      auto url = parse_url(page);
      EXPECT_TRUE(url.ok());
      if (url) request.url = *url;
      request.body = std::move(body);
      dispatch(app_, app_.window(label), std::move(request), std::move(responder));
    } else {
      const CommandName name = split_command_name(command);
      auto window = app_.window(label);
      Invocation invocation;
      invocation.host = &app_;
      invocation.window = window;
      invocation.window_label = window->label;
      invocation.webview_label = window->webview_label;
      invocation.command = name.command;
      invocation.body = std::move(body);
      invocation.responder = std::move(responder);
      EXPECT_EQ(app_.deliver_group_command(name.group, invocation), Application::Delivery::Handled);
    }
    EXPECT_TRUE(sim_.sim_loop().run_until([&] { return answer->count() > 0; }))
        << command << " got no answer";
    sim_.sim_loop().run_pending();
    EXPECT_EQ(answer->count(), 1) << command;
    return answer;
  }

  // The answer of a call that must succeed.
  json ok(std::string_view command, json body = json::object(), std::string_view label = "main") {
    auto answer = call(command, std::move(body), label);
    EXPECT_FALSE(answer->failed()) << command << ": " << answer->text();
    return answer->failed() ? json() : json::parse(answer->text());
  }

  // The text of a call that must be refused.
  std::string refused(std::string_view command, json body = json::object(),
                      std::string_view label = "main") {
    auto answer = call(command, std::move(body), label);
    EXPECT_TRUE(answer->failed()) << command << " answered " << answer->text();
    return answer->text();
  }

  // Scripts run in the page since the last look, which they clear.
  std::vector<std::string> page_scripts(std::string_view label = "main") {
    auto scripts = window(label).scripts();
    window(label).clear_scripts();
    return scripts;
  }

  platform::sim::SimPlatform sim_;
  Application app_;
  uint64_t dropped_before_ = 0;
};

}  // namespace quillmar::testing
