// An application on the in-memory platform whose calls are dispatched directly, with command
// groups that answer at once, and a record of every answer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "platform/sim/sim_platform.h"

namespace quillmar::testing {

inline constexpr std::string_view kGameHost = "play.quillmar.com";

// Answers every command at once with its group, bare command and admitting entry count, and
// keeps the last call's entries.
class EchoGroup final : public CommandGroup {
 public:
  explicit EchoGroup(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(Invocation& call) override {
    last_access = call.access;
    last_command = call.command;
    call.responder.ok(
        {{"group", name_}, {"command", call.command}, {"entries", call.access.size()}});
    return true;
  }
  std::vector<const ResolvedCommand*> last_access;
  std::string last_command;

 private:
  std::string name_;
};

// Knows no command.
class IgnorantGroup final : public CommandGroup {
 public:
  explicit IgnorantGroup(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(Invocation&) override { return false; }

 private:
  std::string name_;
};

struct Answer {
  int count = 0;
  CallOutcome outcome;
  bool failed() const { return outcome.kind == CallOutcome::Kind::Failure; }
  // The failure's text (failures are JSON strings), or the success's JSON text.
  std::string text() const {
    if (!failed()) return outcome.json;
    auto value = nlohmann::json::parse(outcome.json);
    return value.is_string() ? value.get<std::string>() : outcome.json;
  }
};

class DispatchFixture : public ::testing::Test {
 protected:
  explicit DispatchFixture(std::shared_ptr<const Authority> authority = default_authority())
      : app_(sim_, context_with(std::move(authority)), builder()) {}

  void SetUp() override { dropped_before_ = Responder::dropped_count(); }
  void TearDown() override { EXPECT_EQ(Responder::dropped_count(), dropped_before_); }

  static std::shared_ptr<const Authority> default_authority() {
    auto authority = build_authority(kGameHost, linux_traits(), std::nullopt);
    EXPECT_TRUE(authority.ok());
    return authority ? *authority : nullptr;
  }

  static ApplicationContext context_with(std::shared_ptr<const Authority> authority) {
    ApplicationContext context;
    context.authority = std::move(authority);
    return context;
  }

  static Builder builder() {
    Builder b;
    b.command_handler = make_app_command_handler();
    return b;
  }

  // Registers an EchoGroup for every group of the access tables.
  void register_echo_groups() {
    for (const char* name : {"app", "event", "image", "menu", "opener", "path", "resources", "tray",
                             "webview", "window"}) {
      auto group = std::make_unique<EchoGroup>(name);
      echo_[name] = group.get();
      ASSERT_TRUE(app_.register_group(std::move(group)).ok());
    }
  }

  // Dispatches one call from a window with `label` on the page at `page`; the answer must come
  // exactly once, before dispatch returns (every group here answers at once).
  Answer call(std::string_view command, std::string_view page,
              CallBody body = nlohmann::json::object(), std::string label = "main") {
    auto window = std::make_shared<WindowEntry>();
    window->label = label;
    window->webview_label = label;
    auto url = parse_url(page);
    EXPECT_TRUE(url.ok()) << page;
    InvokeRequest request;
    request.cmd = std::string(command);
    if (url) request.url = *url;
    request.body = std::move(body);
    auto answer = std::make_shared<Answer>();
    dispatch(app_, window, std::move(request), Responder([answer](CallOutcome outcome) {
               ++answer->count;
               answer->outcome = std::move(outcome);
             }));
    EXPECT_EQ(answer->count, 1) << command << " from " << page;
    return *answer;
  }

  platform::sim::SimPlatform sim_;
  Application app_;
  std::map<std::string, EchoGroup*> echo_;
  uint64_t dropped_before_ = 0;
};

}  // namespace quillmar::testing
