// An application on the in-memory platform with one window `main`, whose calls go through
// dispatch and, for the groups that use it, the worker pool; the test thread runs the main
// thread's queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/capabilities.h"
#include "app/compiled_context.h"
#include "commands/dispatch.h"
#include "platform/sim/sim_platform.h"
#include "tests/unit/worker_answer.h"

namespace quillmar::testing {

inline constexpr std::string_view kLocalPage = "shell://localhost/";
inline constexpr std::string_view kGamePage = "https://play.quillmar.com/QUILLMAR.html?mp=1";

using Answer = WorkerAnswer;

class OperationsFixture : public ::testing::Test {
 protected:
  // `prefix` is put before the commands the test sends, e.g. "plugin:window|".
  explicit OperationsFixture(std::string prefix)
      : app_(sim_, context(), Builder{}), prefix_(std::move(prefix)) {}

  static ApplicationContext context() {
    auto built = build_context();
    EXPECT_TRUE(built.ok());
    ApplicationContext context = built ? std::move(*built) : ApplicationContext{};
    auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    EXPECT_TRUE(authority.ok());
    if (authority) context.authority = *authority;
    return context;
  }

  // Registers the groups under test; the window is created after them.
  virtual void register_groups() = 0;

  void SetUp() override {
    dropped_before_ = Responder::dropped_count();
    sim_.data_dir.clear();  // no profile folder on disk
    register_groups();
    WindowConfig config;
    config.label = "main";
    config.title = "Quillmar";
    config.width = 1280;
    config.height = 720;
    config.url = std::string(kGamePage);
    ASSERT_TRUE(app_.create_window(config).ok());
    main_ = sim_.window("main");
    ASSERT_NE(main_, nullptr);
  }

  void TearDown() override {
    // Workers may wait for the main thread: end its loop, then join them.
    end_loop();
    app_.workers().join();
    EXPECT_EQ(Responder::dropped_count(), dropped_before_) << "a call was never answered";
  }

  void end_loop() {
    sim_.loop().quit(0);
    sim_.loop().run();
  }

  // Sends one call from the page at `page` in window `main`; does not wait.
  std::shared_ptr<Answer> send(std::string_view command,
                               nlohmann::json body = nlohmann::json::object(),
                               std::string_view page = kLocalPage) {
    auto answer = std::make_shared<Answer>();
    InvokeRequest request;
    request.cmd = prefix_ + std::string(command);
    auto url = parse_url(page);
    EXPECT_TRUE(url.ok());
    if (url) request.url = *url;
    request.body = std::move(body);
    dispatch(app_, app_.window("main"), std::move(request),
             Responder([answer](CallOutcome outcome) { answer->set(std::move(outcome)); }));
    return answer;
  }

  // Sends a call, runs the main thread until it is answered, then runs what it queued.
  std::shared_ptr<Answer> call(std::string_view command,
                               nlohmann::json body = nlohmann::json::object(),
                               std::string_view page = kLocalPage) {
    auto answer = send(command, std::move(body), page);
    EXPECT_TRUE(sim_.sim_loop().run_until([&] { return answer->count() > 0; }))
        << command << " got no answer";
    sim_.sim_loop().run_pending();
    EXPECT_EQ(answer->count(), 1);
    return answer;
  }

  platform::sim::SimPlatform sim_;
  Application app_;
  platform::sim::SimWindow* main_ = nullptr;
  uint64_t dropped_before_ = 0;

 private:
  std::string prefix_;
};

}  // namespace quillmar::testing
