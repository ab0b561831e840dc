/*
 * Runs tables of input and expected output through percent decoding, URL parsing, origins, form
 * data and host name conversion. Most tests loop over a local table and print the input or a row
 * name on a mismatch, so a new case is usually just a new row. Whole addresses go through
 * parse_url, while the state override tests hand basic_url_parse a Url record that it edits in
 * place. The hostile group feeds very long or malformed input and checks that an accepted address,
 * once written out, parses back to the same text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/form_urlencoded.h"
#include "support/url.h"
#include "support/url_host.h"
#include "support/utf8.h"

namespace quillmar {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
  std::string input;
  std::string raw;    // percent_decode
  std::string lossy;  // percent_decode_lossy
};

TEST(PercentDecode, KeepsBadEscapesAndRepairsUtf8OnlyWhenLossy) {
  // A percent sign without two hex digits after it stays as text, so "%zz%4%" comes back
  // unchanged. The last row gives its lengths (6 and 4) because a plain literal would be cut at
  // the embedded NUL.
  const DecodeCase cases[] = {
      {"%41%62c", "Abc", "Abc"},
      {"%zz%4%", "%zz%4%", "%zz%4%"},
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},
      {"%FF", "\xFF", kFffd},
      {"a%E2%82", "a\xE2\x82", "a" + kFffd},                 // truncated sequence: one U+FFFD
      {"%C0%AF", "\xC0\xAF", kFffd + kFffd},                 // overlong: each byte replaced
      {"%ED%A0%80", "\xED\xA0\x80", kFffd + kFffd + kFffd},  // surrogate
      {std::string("%00x\0y", 6), std::string("\0x\0y", 4), std::string("\0x\0y", 4)},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(percent_decode(c.input), c.raw) << c.input;
    EXPECT_EQ(percent_decode_lossy(c.input), c.lossy) << c.input;
    EXPECT_TRUE(is_valid_utf8(percent_decode_lossy(c.input))) << c.input;
  }
}

// The setters' and URL Pattern's use of the parser: one component is parsed into an existing URL.
struct OverrideCase {
  const char* start;  // URL to modify; empty for a fresh record
  std::string input;
  Url::State state;
  bool ok;
  const char* href;  // the URL afterwards, or nullptr to read `component`
  // Rows with an href leave these last two fields out. A row whose href is nullptr must set both,
  // since the loop calls the function without testing it.
  std::string (*component)(const Url&) = nullptr;
  const char* expected_component = nullptr;
};

std::string scheme_of(const Url& u) {
  return u.scheme;
}
std::string host_of(const Url& u) {
  return u.hostname();
}
std::string path_of(const Url& u) {
  return u.pathname();
}
// The placeholder text tells an absent query from an empty one, which would otherwise both read as
// "".
std::string query_of(const Url& u) {
  return u.query.value_or("<null>");
}
std::string fragment_of(const Url& u) {
  return u.fragment.value_or("<null>");
}

TEST(StateOverride, ModifiesOneComponentInPlace) {
  using S = Url::State;
  // A port equal to the new scheme's default disappears (443 under https) and another one stays
  // (8080). Port digits are read up to the first other character, so "8080abc" gives 8080, while
  // "abc" has no digit and 99999 exceeds 65535. In a path override "?" and "#" are data and get
  // encoded.
  const OverrideCase cases[] = {
      {"", "Foo+1:", S::SchemeStart, true, nullptr, scheme_of, "foo+1"},
      {"", "HTTPS:", S::SchemeStart, true, nullptr, scheme_of, ""},  // no switch to special
      {"", "1http:", S::SchemeStart, false, nullptr, scheme_of, ""},
      {"", "ht tp:", S::SchemeStart, false, nullptr, scheme_of, ""},
      {"http://h:443/", "https:", S::SchemeStart, true, "https://h/"},
      {"http://h:8080/", "https:", S::SchemeStart, true, "https://h:8080/"},
      {"http://h/", "foo:", S::SchemeStart, true, "http://h/"},  // special stays special
      {"https://a/p", "EXAMPLE.com", S::Hostname, true, "https://example.com/p"},
      {"https://a/p", "exa mple", S::Hostname, false, "https://a/p"},
      {"https://a/p", "host:8080", S::Hostname, false, "https://a/p"},
      {"https://a/p", "host:8080", S::Host, true, "https://host:8080/p"},
      {"https://a/p", "", S::Hostname, false, "https://a/p"},
      {"", "Example.COM", S::Hostname, true, nullptr, host_of, "Example.COM"},  // opaque host
      {"https://a/", "443", S::Port, true, "https://a/"},
      {"https://a/", "8080abc", S::Port, true, "https://a:8080/"},
      {"https://a/", "99999", S::Port, false, "https://a/"},
      {"https://a/", "abc", S::Port, false, "https://a/"},
      {"https://a/", "/a/./b/../c", S::PathStart, true, "https://a/a/c"},
      {"https://a/", "\\x y", S::PathStart, true, "https://a/x%20y"},
      {"", "a b?c#d", S::PathStart, true, nullptr, path_of, "/a%20b%3Fc%23d"},
      {"", "/-/x/..", S::PathStart, true, nullptr, path_of, "/-/"},
  };
  for (const OverrideCase& c : cases) {
    Url url;
    if (*c.start != '\0') url = parse_url(c.start).value();
    // Path parsing appends segments, so the old ones would otherwise stay in front of the new.
    if (c.state == S::PathStart) url.path.clear();  // as the pathname setter does
    // Refused rows go on to the href check too, which pins that a failed override leaves the URL
    // as it was.
    EXPECT_EQ(basic_url_parse(c.input, nullptr, url, c.state), c.ok) << c.start << " " << c.input;
    if (c.href != nullptr) {
      EXPECT_EQ(url.href(), c.href) << c.input;
    } else {
      EXPECT_EQ(c.component(url), c.expected_component) << c.input;
    }
  }
}

TEST(StateOverride, QueryAndFragmentKeepTheirDelimitersAsData) {
  Url url;
  // The query must exist, though empty, before the override, which appends to it. This record has
  // no special scheme, so the apostrophe stays as it is.
  url.query = "";
  ASSERT_TRUE(basic_url_parse("a b#c'", nullptr, url, Url::State::Query));
  EXPECT_EQ(query_of(url), "a%20b%23c'");

  // Under a special scheme such as https the same apostrophe is encoded as %27.
  Url special = parse_url("https://h/").value();
  special.query = "";
  ASSERT_TRUE(basic_url_parse("'", nullptr, special, Url::State::Query));
  EXPECT_EQ(query_of(special), "%27");

  Url frag;
  frag.fragment = "";
  ASSERT_TRUE(basic_url_parse("a b#c`", nullptr, frag, Url::State::Fragment));
  EXPECT_EQ(fragment_of(frag), "a%20b#c%60");
}

TEST(StateOverride, DoesNotTrimButDropsTabsAndNewlines) {
  Url url = parse_url("https://a/").value();
  url.fragment = "";
  ASSERT_TRUE(basic_url_parse(" x\t\ny ", nullptr, url, Url::State::Fragment));
  EXPECT_EQ(fragment_of(url), "%20xy%20");
}

TEST(Origin, TupleForNetworkSchemesNullOtherwise) {
  // The default port is left out of an origin and other ports are kept. A blob URL takes the
  // origin of the URL inside it when that is https, but an inner ftp or blob URL gives null.
  const std::pair<const char*, const char*> cases[] = {
      {"https://Play.Quillmar.com:443/x", "https://play.quillmar.com"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"ws://h:81", "ws://h:81"},
      {"file:///etc", "null"},
      {"sc://h/", "null"},
      {"data:text/plain,x", "null"},
      {"blob:https://h:444/uuid", "https://h:444"},
      {"blob:ftp://h/", "null"},
      {"blob:blob:https://h/", "null"},
      {"blob:not a url", "null"},
  };
  for (const auto& [input, origin] : cases) {
    const Result<Url> url = parse_url(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->origin(), origin) << input;
  }
}

TEST(FormUrlencoded, DecodesPlusAndRepairsUtf8) {
  // The empty piece between "&&" is skipped, "e" without "=" gets an empty value, and "x=y=z" is
  // split at its first "=".
  const FormPairs pairs = parse_form_urlencoded("a+b=c%2Bd&&e&=%FF&x=y=z");
  const FormPairs expected = {{"a b", "c+d"}, {"e", ""}, {"", kFffd}, {"x", "y=z"}};
  EXPECT_EQ(pairs, expected);
  // Writing is not an exact inverse: "e" gains its "=", and the "=" inside a value becomes %3D.
  EXPECT_EQ(serialize_form_urlencoded(pairs), "a+b=c%2Bd&e=&=%EF%BF%BD&x=y%3Dz");
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Long names are converted a group of labels at a time; they must read exactly as short ones.
TEST(DomainToAscii, ShortAndLongNamesFollowUts46) {
  const std::string alef = "\xD7\x90";  // right-to-left
  // Some literals are split in two because a hex escape takes in all hex digits that follow, so
  // the "c" of "cher" would join \xBC. In the long row starting with "1a." the right-to-left label
  // comes 1000 labels later and still makes the first label invalid, so that rule needs the whole
  // name, not one group.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"EXAMPLE.com", "example.com"},
      {"xn--pokxncvks", "xn--pokxncvks"},  // ASCII names are only lower-cased
      {"B\xC3\xBC"
       "cher.de",
       "xn--bcher-kva.de"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // nontransitional: sharp s is kept
      {"a\xE2\x80\x8D"
       "b",
       std::nullopt},  // joiner outside its allowed context
      {"a." + alef, "a.xn--4db"},
      {"1a." + alef, std::nullopt},  // a digit may not start a label of a right-to-left name
      {"a\xEF\xBF\xBD", std::nullopt},
      {"a%25b", std::nullopt},
      {repeat("\xC3\xA9.", 2000) + "com", repeat("xn--9ca.", 2000) + "com"},
      {repeat("\xC3\xA9\xE3\x80\x82", 2000) + "com", repeat("xn--9ca.", 2000) + "com"},
      {repeat("a.", 1000) + alef, repeat("a.", 1000) + "xn--4db"},
      {"1a." + repeat("\xC3\xA9.", 1000) + alef, std::nullopt},
      {repeat("\xC3\xA9.", 1000) + "a\xE2\x80\x8D"
                                   "b",
       std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(domain_to_ascii(input, false), expected) << input.substr(0, 40);
  }
  EXPECT_EQ(domain_to_ascii("a_b.com", true), std::nullopt);  // STD3 rules when strict
  // The converted name has 100 * 8 + 3 = 803 characters; the non-strict rows above accept far
  // longer ones.
  EXPECT_EQ(domain_to_ascii(repeat("\xC3\xA9.", 100) + "com", true), std::nullopt);  // too long
}

// Hostile inputs: each gets a value or a failure, in time linear in its size.
struct HostileCase {
  const char* name;
  std::string input;
  std::optional<bool> ok;  // nothing: either answer is right
};

std::vector<HostileCase> hostile_cases() {
  const size_t mib = size_t{1} << 20;
  // The port of zeros ends in 80, so its value is in range however many digits it has. The string
  // of NULs is trimmed to nothing, and an empty address without a base is a failure.
  return {
      {"long query", "https://a.com/?" + std::string(mib, 'q'), true},
      {"long host", "https://" + std::string(mib, 'a') + "/", true},
      {"long non-ASCII label", "https://" + std::string(mib / 2, 'a') + "\xC3\xA9/", std::nullopt},
      {"many non-ASCII labels",
       "https://" +
           [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "\xC3\xA9.";
             return s;
           }() +
           "/",
       true},
      {"long path of dot segments",
       "https://a/" +
           [] {
             std::string s;
             // Each "../" removes the "x" added just before, so the path stays one directory deep
             // however long the input is.
             for (int i = 0; i < 200000; ++i) s += "../x/";
             return s;
           }(),
       true},
      {"many at signs", "http://" + std::string(mib, '@') + "h/", true},
      {"many colons in userinfo", "http://" + std::string(mib, ':') + "@h/", true},
      {"long port of zeros", "http://h:" + std::string(mib, '0') + "80/", true},
      {"long port", "http://h:" + std::string(mib, '9') + "/", false},
      {"huge IPv4 number", "http://" + std::string(mib, '9') + "/", false},
      {"huge IPv6", "http://[" + std::string(mib, ':') + "]/", false},
      {"NUL in host", std::string("http://a\0b/", 11), false},
      {"NUL in path", std::string("http://a/\0", 10), true},
      {"only NULs", std::string(mib, '\0'), false},
      {"invalid UTF-8 in host", "http://\xFF/", false},
      {"invalid UTF-8 in path", "http://a/\xFF\xC3", true},
      {"lone continuation bytes", std::string(mib, '\x80'), false},
  };
}

TEST(Hostile, EveryInputGetsAnAnswerThatRoundTrips) {
  for (const HostileCase& c : hostile_cases()) {
    const Result<Url> url = parse_url(c.input);
    // This tests whether the row has an expectation at all; the expected answer itself is *c.ok.
    if (c.ok) {
      EXPECT_EQ(url.ok(), *c.ok) << c.name;
    }
    if (!url) continue;
    const std::string href = url->href();
    EXPECT_TRUE(is_valid_utf8(href)) << c.name;
    const Result<Url> again = parse_url(href);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(again->href(), href) << c.name;
  }
}

TEST(Hostile, ReplacesInvalidUtf8AndEncodesNul) {
  EXPECT_EQ(parse_url("http://a/\xFF\xC3")->pathname(), "/%EF%BF%BD%EF%BF%BD");
  // The length of 15 takes in the NULs in path, query and fragment and the final x.
  EXPECT_EQ(parse_url(std::string("http://a/\0?\0#\0x", 15))->href(), "http://a/%00?%00#%00x");
  // Here the length of 15 also covers the literal's own closing NUL, which is trimmed with the
  // other control characters and spaces.
  EXPECT_EQ(parse_url(std::string("\0\x01 http://a/ \x1F", 15))->href(), "http://a/");
}

TEST(Hostile, RelativeInputAgainstHostileBase) {
  const Url base = parse_url("https://h/" + std::string(size_t{1} << 20, 'p') + "/q").value();
  // Resolving drops the base's last segment "q", the first "../" drops the long one, and the other
  // two have nothing left to remove at the root.
  const Result<Url> url = parse_url("../../../x?y", &base);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://h/x?y");
}

}  // namespace
}  // namespace quillmar
