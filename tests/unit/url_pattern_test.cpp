// URL patterns: the site patterns of the access check, regexp translation to RE2, and hostile
// input answered with a value or an error.
#include "support/url_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "support/url_pattern_js_regexp.h"

namespace quillmar {
namespace {

// One row: a site pattern, a URL to check against it, and whether the URL may pass.
struct SiteCase {
  const char* pattern;
  const char* url;
  bool accepted;
};

class SitePatternTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SitePatternTest, AcceptsTheOriginOnly) {
  const SiteCase& c = GetParam();
  auto pattern = UrlPattern::create_for_site(c.pattern);
  ASSERT_TRUE(pattern) << pattern.message();
  EXPECT_EQ(pattern->test(c.url), c.accepted) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    GameHost, SitePatternTest,
    ::testing::Values(
        SiteCase{"https://play.quillmar.com/*", "https://play.quillmar.com/QUILLMAR.html?mp=1#x",
                 true},
        SiteCase{"https://play.quillmar.com/*", "https://play.quillmar.com", true},
        SiteCase{"https://play.quillmar.com/*", "http://play.quillmar.com/", false},
        SiteCase{"https://play.quillmar.com/*", "https://a.play.quillmar.com/", false},
        SiteCase{"https://play.quillmar.com/*", "https://play.quillmar.com.evil.net/", false},
        SiteCase{"https://play.quillmar.com/*", "https://play.quillmar.com:444/", false},
        SiteCase{"https://play.quillmar.com/*", "https://user@play.quillmar.com/", true},
        SiteCase{"https://play.quillmar.com", "https://play.quillmar.com/QUILLMAR.html?mp=1#x",
                 true},
        SiteCase{"https://play.quillmar.com", "https://play.quillmar.com", true},
        SiteCase{"https://play.quillmar.com", "https://PLAY.quillmar.com:443/a/b", true},
        SiteCase{"https://play.quillmar.com", "http://play.quillmar.com/", false},
        SiteCase{"https://play.quillmar.com", "https://a.play.quillmar.com/", false},
        SiteCase{"https://play.quillmar.com", "https://play.quillmar.com.evil.net/", false},
        SiteCase{"https://play.quillmar.com", "not a url", false}));

INSTANTIATE_TEST_SUITE_P(
    HostWithPort, SitePatternTest,
    ::testing::Values(SiteCase{"https://127.0.0.1:8443/*", "https://127.0.0.1:8443/QUILLMAR.html",
                               true},
                      SiteCase{"https://127.0.0.1:8443", "https://127.0.0.1:8443/?mp=1", true},
                      SiteCase{"https://127.0.0.1:8443/*", "https://127.0.0.1/", false},
                      SiteCase{"https://127.0.0.1:8443/*", "https://127.0.0.1:8444/", false},
                      SiteCase{"https://127.0.0.1:8443/*", "https://127.0.0.2:8443/", false}));

TEST(SitePattern, WidensOnlyWhatWasLeftOpen) {
  struct Case {
    const char* input;
    const char* pathname;
    const char* search;
    const char* hash;
  };
  const Case cases[] = {
      {"https://play.quillmar.com", "*", "*", "*"},
      {"https://play.quillmar.com/", "*", "*", "*"},
      {"https://play.quillmar.com/?#", "*", "*", "*"},
      {"https://play.quillmar.com/game/*", "/game/*", "*", "*"},
      {"https://play.quillmar.com/a?mp=1#top", "/a", "mp=1", "top"},
  };
  for (const Case& c : cases) {
    auto pattern = UrlPattern::create_for_site(c.input);
    ASSERT_TRUE(pattern) << c.input << ": " << pattern.message();
    EXPECT_EQ(pattern->protocol(), "https") << c.input;
    EXPECT_EQ(pattern->hostname(), "play.quillmar.com") << c.input;
    // An empty port stands for the scheme's default, not for any port. This is what makes the 444
    // row of GameHost fail.
    EXPECT_EQ(pattern->port(), "") << c.input;
    EXPECT_EQ(pattern->pathname(), c.pathname) << c.input;
    EXPECT_EQ(pattern->search(), c.search) << c.input;
    EXPECT_EQ(pattern->hash(), c.hash) << c.input;
  }
}

TEST(SitePattern, RefusesTextWithoutProtocolOrWithBadSyntax) {
  // In order: no protocol, only a path, the name "a" used twice, a group that is not closed, and a
  // space in the host.
  for (const char* input : {"play.quillmar.com/*", "/*", "https://play.quillmar.com/:a:a",
                            "https://play.quillmar.com/(", "https://bad host/"}) {
    EXPECT_FALSE(UrlPattern::create_for_site(input)) << input;
  }
}

TEST(UrlPattern, ExecReportsGroupsAndUnsetOptionalGroups) {
  // Holds a named wildcard in the host, a named group limited to digits, and an unnamed wildcard
  // that is optional together with the slash before it.
  auto pattern = UrlPattern::create("https://:sub.example.com/books/:id(\\d+)/*?");
  ASSERT_TRUE(pattern) << pattern.message();
  EXPECT_TRUE(pattern->has_regexp_groups());
  auto result = pattern->exec("https://shop.example.com/books/42");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->hostname.groups.size(), 1u);
  EXPECT_EQ(result->hostname.groups[0].first, "sub");
  EXPECT_EQ(result->hostname.groups[0].second, "shop");
  ASSERT_EQ(result->pathname.groups.size(), 2u);
  EXPECT_EQ(result->pathname.groups[0].second, "42");
  // Unnamed groups are numbered on their own from 0, so this one is called "0" although it comes
  // second in the list. "/books/42" has nothing for it to take: it is still listed, but without a
  // value, which differs from an empty match.
  EXPECT_EQ(result->pathname.groups[1].first, "0");
  EXPECT_FALSE(result->pathname.groups[1].second.has_value());
  EXPECT_FALSE(pattern->exec("https://shop.example.com/books/x/"));
}

TEST(UrlPattern, RecordsAndBaseUrls) {
  UrlPatternInit init;
  init.pathname = "/api/*";
  // Supplies the protocol and host that the record leaves out. Its "/app/" plays no part, because
  // the pathname starts with a slash and is therefore absolute.
  init.base_url = "https://example.com/app/";
  auto pattern = UrlPattern::create(init, {.ignore_case = true});
  ASSERT_TRUE(pattern) << pattern.message();
  EXPECT_EQ(pattern->hostname(), "example.com");
  EXPECT_TRUE(pattern->test("https://example.com/API/v1"));
  // The input is resolved against the base first: "v1" on ".../api/" becomes "/api/v1", which the
  // pattern accepts.
  EXPECT_TRUE(pattern->test("v1", "https://example.com/api/"));
  EXPECT_FALSE(pattern->test("https://example.org/api/v1"));
  UrlPatternInit bad_port;
  bad_port.port = "invalid80";
  EXPECT_FALSE(pattern->test(bad_port));  // a record that can't be canonicalised matches nothing
}

// Regexps a page may write, translated for RE2: what each accepts after "/".
TEST(UrlPattern, TranslatesPageRegexps) {
  struct Case {
    const char* pathname;
    const char* input;
    bool matches;
  };
  // The group has to cover all the text after the slash: a{2,3} can take only three of the four
  // letters in "/aaaa", so that row fails. "--" subtracts one set from another, leaving the
  // consonants, and "&&" keeps what both sets share, here the digits, so the "a" in "/12a" is
  // refused. (?i:...) ignores case for its own group only.
  const Case cases[] = {
      {"/([[a-z]--[aeiou]])", "/b", true},
      {"/([[a-z]--[aeiou]])", "/a", false},
      {"/([\\w&&[\\d]]+)", "/123", true},
      {"/([\\w&&[\\d]]+)", "/12a", false},
      {"/(\\p{Lu}+)", "/%C3%84", false},  // percent-encoded text is not a letter
      {"/(\\p{L}+)", "/abc", true},
      {"/((?i:abc))", "/ABC", true},
      {"/(abc)", "/ABC", false},
      {"/(\\u{61}\\x62\\u0063)", "/abc", true},
      {"/([^])", "/x", true},
      {"/(.)", "/x", true},
      {"/(a{2,3})", "/aaaa", false},
      {"/(a|b)(c|d)", "/bd", true},
  };
  for (const Case& c : cases) {
    // Only the pathname is set on both sides. The other parts of the pattern stay open, so the
    // outcome depends on the regexp alone.
    UrlPatternInit init;
    init.pathname = c.pathname;
    auto pattern = UrlPattern::create(init);
    ASSERT_TRUE(pattern) << c.pathname << ": " << pattern.message();
    UrlPatternInit input;
    input.pathname = c.input;
    EXPECT_EQ(pattern->test(input), c.matches) << c.pathname << " vs " << c.input;
  }
}

TEST(UrlPattern, RefusesRegexpsRe2CannotRunOrPagesCannotParse) {
  struct Case {
    const char* pathname;
    const char* message_part;
  };
  // The message tells three reasons apart. "unsupported" marks syntax that pages may use but the
  // translation does not carry over, such as back references and lookaround, which RE2 lacks.
  // "invalid" marks text that is no proper regexp, such as the reversed range z-a or "&&" and "--"
  // mixed in one class. "compiled" is for a regexp that reads correctly but that RE2 rejects, as
  // it allows at most 1000 repeats.
  const Case cases[] = {
      {"/((?<x>a)\\k<x>)", "unsupported"},
      {"/((?=a)a)", "unsupported"},
      {"/((?!a)b)", "unsupported"},
      {"/((?<=a)b)", "unsupported"},
      {"/((?<!a)b)", "unsupported"},
      {"/((?m:^a))", "unsupported"},
      {"/(\\m)", "invalid"},
      {"/(a**)", "invalid"},
      {"/(a{)", "invalid"},
      {"/([a-z&&b])", "invalid"},
      {"/([a&&b--c])", "invalid"},
      {"/([z-a])", "invalid"},
      {"/([(])", "invalid"},
      {"/(\\q{ab})", "invalid"},
      {"/(a{2000})", "compiled"},
  };
  for (const Case& c : cases) {
    UrlPatternInit init;
    init.pathname = c.pathname;
    auto pattern = UrlPattern::create(init);
    // Stops the test here if the pattern was accepted, since there would be no message to look at.
    ASSERT_FALSE(pattern) << c.pathname;
    EXPECT_NE(pattern.message().find(c.message_part), std::string::npos)
        << c.pathname << ": " << pattern.message();
  }
}

// Either outcome will do for these inputs: what counts is that create, test and exec return at
// all, without a crash or an endless run. A refusal must also say why.
TEST(UrlPattern, HostilePatternsAreAnswered) {
  std::string many_named;
  std::string many_regexps;
  std::string many_braces;
  for (int i = 0; i < 10'000; ++i) {
    many_named += "/:g" + std::to_string(i);
    many_regexps += "(a)";
    many_braces += "{x}?";
  }
  std::string deep_non_capturing = "/(";
  for (int i = 0; i < 5'000; ++i) deep_non_capturing += "(?:";
  // 5,000 groups opened by the loop and the one opened by "/(" need 5,001 closing brackets, so the
  // nesting is deep but balanced.
  deep_non_capturing += "a" + std::string(5'001, ')');
  // Patterns are program constants, so a large one is 64 KiB; page URLs get a full MiB below.
  constexpr size_t kLarge = 64 * 1024;
  const std::string inputs[] = {
      "https://h/" + many_named,
      "https://h/" + many_regexps,
      "https://h/" + many_braces,
      "https://h/(" + std::string(5'000, '(') + "?:a" + std::string(5'001, ')'),
      "https://h" + deep_non_capturing,
      "https://h/(" + std::string(5'000, '[') + "a" + std::string(5'000, ']') + ")",
      "https://h/" + std::string(5'000, '{'),
      "https://h/" + std::string(kLarge, 'a'),
      "https://h/" + std::string(kLarge, ':'),
      std::string(kLarge, '\\'),
      "https://h/\xff\xfe\xc0\x80*(\xe2\x82)",
      std::string("https://h/\0a\0*", 14),
  };
  for (const std::string& input : inputs) {
    auto pattern = UrlPattern::create(input);
    if (pattern) {
      (void)pattern->test("https://h/" + std::string(1000, 'a'));
      (void)pattern->exec("https://h/a/b");
    } else {
      EXPECT_FALSE(pattern.message().empty());
    }
  }
}

TEST(UrlPattern, HostileInputsAreAnswered) {
  auto pattern = UrlPattern::create_for_site("https://play.quillmar.com/*");
  ASSERT_TRUE(pattern);
  // 1 << 20 is one MiB of query, which the open search part has to accept.
  const std::string long_query =
      "https://play.quillmar.com/QUILLMAR.html?" + std::string(1 << 20, 'q');
  EXPECT_TRUE(pattern->test(long_query));
  EXPECT_TRUE(pattern->exec(long_query));
  EXPECT_TRUE(pattern->test("https://play.quillmar.com/\xff\xfe?\xc0"));
  EXPECT_TRUE(pattern->test(std::string("https://play.quillmar.com/a\0b", 29)));
  // The zero byte sits inside the host. Were the text cut off there, it would read as the accepted
  // host, so the refusal shows that the whole string is looked at.
  EXPECT_FALSE(pattern->test(std::string("https://play.quillmar.com\0.evil.net/", 37)));
  UrlPatternInit init;
  // A host of one MiB, far longer than any real name. Only the return of test() matters, so its
  // result is dropped.
  init.hostname = std::string(1 << 20, 'h');
  init.pathname = "\xff\0";
  (void)pattern->test(init);
}

TEST(JsRegexp, CountsNamedGroupsThatShiftLaterGroups) {
  // The two named groups capture and (?:y) does not, which gives 2. The translation has to report
  // the number because each capture inside a regexp takes up a position and moves the groups that
  // follow it.
  auto translated = url_pattern::translate_js_regexp("(?<a>x)(?:y)(?<b>z)", false);
  ASSERT_TRUE(translated) << translated.message();
  EXPECT_EQ(translated->capture_groups, 2u);
}

}  // namespace
}  // namespace quillmar
