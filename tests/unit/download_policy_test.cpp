// Downloads: the decision for each way a page may start one, the line a refusal leaves, and the
// application answering the web view's report (sim backend).
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/builder.h"
#include "app/compiled_context.h"
#include "app/download_policy.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

using platform::DownloadStart;

TEST(DownloadPolicy, OnlyThePlayersGestureInTheTopDocumentIsAskedWhere) {
  struct Case {
    const char* name;
    bool top_document;
    bool user_gesture;
    std::optional<std::string> refusal;
  };
  for (const Case& c : {
           Case{"the player clicked a link of the game", true, true, std::nullopt},
           Case{"the game's script, no gesture", true, false, "not started by the player"},
           // A frame's own content, even one the player clicked, is not the game asking.
           Case{"the player clicked in a child frame", false, true, "started in a child frame"},
           Case{"a child frame's script", false, false, "started in a child frame"},
       }) {
    const DownloadStart download{"https://game.test/save.bin", "save.bin", c.top_document,
                                 c.user_gesture};
    EXPECT_EQ(download_refusal(download), c.refusal) << c.name;
  }
}

TEST(DownloadPolicy, TheRefusalLineNamesTheOriginNeverTheAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://game.test:8443/files/a.bin?token=s3cret#frag", "https://game.test:8443"},
      {"https://user:pass@game.test/a.bin", "https://game.test"},
      {"blob:https://game.test/6f1c2a", "https://game.test"},
      {"data:application/octet-stream;base64,c2VjcmV0", "null"},
      {"not a url ?token=s3cret", "an address that does not parse"},
  };
  for (const auto& [url, origin] : cases) {
    const std::string line = download_refusal_line({url, "a.bin", true, false}, "why");
    EXPECT_EQ(line, "quillmar: download refused (why): from " + origin) << url;
  }
}

class DownloadDecisionTest : public ::testing::Test {
 protected:
  DownloadDecisionTest() {
    auto context = build_context();
    EXPECT_TRUE(context);
    app = std::make_unique<Application>(sim, std::move(*context), Builder{});
    EXPECT_TRUE(app->setup());
  }

  platform::sim::SimPlatform sim;
  std::unique_ptr<Application> app;
};

TEST_F(DownloadDecisionTest, ThePlayersDownloadOpensTheSaveDialogInTheDownloadsFolder) {
  sim.known_folders[platform::KnownFolder::Downloads] = "/home/p/Downloads";
  auto& page = *sim.window("main");
  const DownloadStart clicked{"https://game.test/a.bin", "a.bin", true, true};
  auto decision = page.start_download(clicked);
  EXPECT_TRUE(decision.ask_where);
  EXPECT_EQ(decision.start_folder, "/home/p/Downloads");

  // A system that names no Downloads folder: the dialog opens where it would by itself.
  sim.known_folders.erase(platform::KnownFolder::Downloads);
  decision = page.start_download(clicked);
  EXPECT_TRUE(decision.ask_where);
  EXPECT_EQ(decision.start_folder, "");
}

TEST_F(DownloadDecisionTest, ARefusedDownloadIsCancelledWithOneLineOnStandardError) {
  auto& page = *sim.window("main");
  testing::internal::CaptureStderr();
  const auto decision =
      page.start_download({"https://ads.test/x.exe?id=s3cret", "x.exe", false, true});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(decision.ask_where);
  EXPECT_EQ(err, "quillmar: download refused (started in a child frame): from https://ads.test\n");
}

}  // namespace
}  // namespace quillmar
