// The script that answers a page callback: plain JSON, or JSON.parse('…') for large objects
// and arrays.
#include <gtest/gtest.h>

#include "bridge/callback_script.h"
#include "bridge/script_text.h"

namespace quillmar {
namespace {

std::string array_of_size(size_t n) {
  std::string s = "[\"" + std::string(n - 4, 'a') + "\"]";
  return s;
}

TEST(CallbackScriptTest, LargeObjectsAndArraysAreParsedFromAString) {
  struct Case {
    std::string json;
    bool wrapped;
  };
  const std::vector<Case> cases = {
      {array_of_size(10240), false},
      {array_of_size(10241), true},
      {"{\"a\":\"" + std::string(10241, 'b') + "\"}", true},
      {"\"" + std::string(10241, 'c') + "\"", false},  // a string stays a literal
      {"null", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string script = callback_script(4294967295u, c.json);
    std::string value = c.wrapped ? json_parse_expression(c.json) : c.json;
    EXPECT_EQ(script, "window.__SHELL_INTERNALS__.runCallback(4294967295, " + value + ")")
        << c.json.size();
  }
}

TEST(CallbackScriptTest, QuotesAndBackslashesAreEscapedInsideTheString) {
  EXPECT_EQ(json_parse_expression(R"(["it's", "a\"b", "c\\d"])"),
            R"(JSON.parse('["it\'s", "a\\"b", "c\\\\d"]'))");
  std::string json = "[\"" + std::string(10240, '\'') + "\"]";
  std::string script = callback_script(1, json);
  EXPECT_EQ(script.size(),
            json.size() + 10240 +
                std::string("window.__SHELL_INTERNALS__.runCallback(1, JSON.parse(''))").size());
}

TEST(CallbackScriptTest, TooLongForOneStringLiteralStaysPlain) {
  std::string json = array_of_size(20000);
  // The quoted form is the text, its escapes and the two quotes.
  size_t quoted = quoted_length(json);
  EXPECT_EQ(quoted, json.size() + 2);
  EXPECT_NE(callback_script(1, json, quoted + 1).find("JSON.parse"), std::string::npos);
  EXPECT_EQ(callback_script(1, json, quoted).find("JSON.parse"), std::string::npos);
}

}  // namespace
}  // namespace quillmar
