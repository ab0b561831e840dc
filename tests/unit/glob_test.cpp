#include "support/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar {
namespace {

struct MatchCase {
  const char* pattern;
  std::string text;
  bool match;
};

class GlobMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(GlobMatch, WholeText) {
  const auto& c = GetParam();
  auto glob = Glob::compile(c.pattern);
  ASSERT_TRUE(glob.ok()) << glob.message();
  EXPECT_EQ(glob->matches(c.text), c.match) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobMatch,
    testing::Values(
        // Window labels: exact and case-sensitive, the whole label.
        MatchCase{"main", "main", true}, MatchCase{"main", "main2", false},
        MatchCase{"main", "Main", false}, MatchCase{"main", "", false}, MatchCase{"", "", true},
        MatchCase{"", "x", false}, MatchCase{"editor-*", "editor-7", true},
        MatchCase{"editor-*", "editor-", true},
        // URL scopes: `*` crosses "/".
        MatchCase{"https://*", "https://example.com/a/b?q=1", true},
        MatchCase{"https://*", "http://example.com", false},
        MatchCase{"https://*.example.com/*", "https://cdn.example.com/x", true},
        MatchCase{"https://*.example.com/*", "https://example.com/x", false},
        // `?` is one character, even a multi-byte one; and "/" too.
        MatchCase{"?", "\xC3\xA9", true}, MatchCase{"??", "\xC3\xA9", false},
        MatchCase{"a?b", "a/b", true}, MatchCase{"caf?", "caf\xE2\x98\x83", true},
        // Sets over non-ASCII ranges.
        MatchCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
        MatchCase{"[!\xC3\xA0-\xC3\xBF]", "\xC3\xA9", false},
        // Bytes that are not UTF-8 are single characters that match only themselves.
        MatchCase{"a?c",
                  "a\xFF"
                  "c",
                  true},
        MatchCase{"a\xFF*", "a\xFF\xFE", true}, MatchCase{"a\xFF", "a\xFE", false},
        // Embedded NUL is an ordinary character.
        MatchCase{"a*c", std::string("a\0c", 3), true},
        // Recursive wildcards take whole components.
        MatchCase{"a/**", "a/", true}, MatchCase{"a/**", "a/b/c", true},
        MatchCase{"a/**", "a", false}, MatchCase{"a/**/b", "a/b", true},
        MatchCase{"a/**/b", "a/x/y/b", true}, MatchCase{"a/**/b", "a/x/yb", false},
        MatchCase{"**/*.js", "src/app/main.js", true}, MatchCase{"**/*.js", "main.js", true},
        // A leading dot needs no literal match.
        MatchCase{"*", ".hidden", true}, MatchCase{"a/*", "a/.hidden", true}));

TEST(Glob, ManyWildcardsAgainstLongTextFinish) {
  // Backtracking into every earlier wildcard would take exponential time here.
  std::string pattern;
  for (int i = 0; i < 60; ++i) pattern += "a*";
  pattern += "b";
  const std::string text(20000, 'a');
  auto glob = Glob::compile(pattern);
  ASSERT_TRUE(glob.ok());
  EXPECT_FALSE(glob->matches(text));
  EXPECT_TRUE(glob->matches(text + "b"));

  auto recursive = Glob::compile("**/**/**/**/x/**/y");
  ASSERT_TRUE(recursive.ok());
  std::string path;
  for (int i = 0; i < 5000; ++i) path += "x/";
  EXPECT_FALSE(recursive->matches(path + "z"));
  EXPECT_TRUE(recursive->matches(path + "y"));
}

struct ErrorCase {
  const char* pattern;
  std::size_t position;
};

class GlobError : public testing::TestWithParam<ErrorCase> {};

TEST_P(GlobError, RefusedAtPosition) {
  const auto& c = GetParam();
  auto glob = Glob::compile(c.pattern);
  ASSERT_FALSE(glob.ok());
  EXPECT_NE(glob.message().find("at character " + std::to_string(c.position)), std::string::npos)
      << glob.message();
  auto error = find_glob_error(c.pattern);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobError,
                         testing::Values(ErrorCase{"[", 0}, ErrorCase{"[!", 0},
                                         ErrorCase{"ab[]", 2}, ErrorCase{"a**", 0},
                                         ErrorCase{"**a", 2}, ErrorCase{"***", 2},
                                         // Positions count characters, not bytes.
                                         ErrorCase{"\xC3\xA9\xC3\xA9[x", 2}));

TEST(Glob, KeepsItsPatternText) {
  auto glob = Glob::compile("https://*");
  ASSERT_TRUE(glob.ok());
  EXPECT_EQ(glob->pattern(), "https://*");
  EXPECT_FALSE(find_glob_error("https://*").has_value());
}

}  // namespace
}  // namespace quillmar
