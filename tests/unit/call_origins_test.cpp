// The origins of the top documents, by the token of their posted calls: a call is heard only
// under a token the relay registered, and a registered token keeps its origin.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/call_origins.h"

namespace quillmar::platform::gtk {
namespace {

TEST(CallOrigins, FindsOnlyWhatWasRegistered) {
  CallOrigins origins;
  origins.remember("t1\nhttps://game.example");
  origins.remember("t2\nnull");  // a sandboxed document: the core refuses its origin
  EXPECT_EQ(origins.find("t1"), "https://game.example");
  EXPECT_EQ(origins.find("t2"), "null");
  for (const char* token : {"", "t", "t1\n", "T1", "t3"}) {
    EXPECT_FALSE(origins.find(token)) << token;
  }
}

TEST(CallOrigins, IgnoresMalformedRegistrationsAndMovesNoToken) {
  CallOrigins origins;
  for (const char* text : {"", "no line break", "\nhttps://game.example"}) {
    origins.remember(text);
  }
  EXPECT_EQ(origins.size(), 0u);
  origins.remember("t1\nhttps://game.example");
  origins.remember("t1\nhttps://other.example");
  EXPECT_EQ(origins.find("t1"), "https://game.example");
  EXPECT_EQ(origins.size(), 1u);
}

TEST(CallOrigins, ForgetsTheOldestBeyondItsCapacity) {
  CallOrigins origins;
  for (size_t i = 0; i <= CallOrigins::kCapacity; ++i) {
    origins.remember("t" + std::to_string(i) + "\nhttps://game.example");
  }
  EXPECT_EQ(origins.size(), CallOrigins::kCapacity);
  EXPECT_FALSE(origins.find("t0"));
  EXPECT_TRUE(origins.find("t1"));
  EXPECT_TRUE(origins.find("t" + std::to_string(CallOrigins::kCapacity)));
}

}  // namespace
}  // namespace quillmar::platform::gtk
