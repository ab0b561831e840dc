// Builds URL patterns from any bytes and tests URLs against them. Input: the pattern text, a
// newline, then the URL text. Every pattern must be built or refused with an error, and test()
// must agree with exec() on every URL. The access check's remote patterns compare simple
// patterns in place instead of running the matcher: both must give the same answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/remote_pattern.h"
#include "support/url.h"
#include "support/url_pattern.h"
#include "support/utf8.h"

namespace {

using quillmar::UrlPattern;

void check(const quillmar::Result<UrlPattern>& pattern, std::string_view url) {
  if (!pattern) {
    if (pattern.message().empty()) __builtin_trap();
    return;
  }
  for (const std::string* text :
       {&pattern->protocol(), &pattern->username(), &pattern->password(), &pattern->hostname(),
        &pattern->port(), &pattern->pathname(), &pattern->search(), &pattern->hash()}) {
    if (!quillmar::is_valid_utf8(*text)) __builtin_trap();
  }
  (void)pattern->has_regexp_groups();
  if (pattern->test(url) != pattern->exec(url).has_value()) __builtin_trap();
  const std::string_view base = "https://example.com/dir/";
  if (pattern->test(url, base) != pattern->exec(url, base).has_value()) __builtin_trap();
  quillmar::UrlPatternInit init;
  init.pathname = std::string(url);
  init.search = std::string(url);
  if (pattern->test(init) != pattern->exec(init).has_value()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view text = input.substr(0, newline);
  const std::string_view url =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  check(UrlPattern::create(text), url);
  check(UrlPattern::create(text, "https://example.com/dir/", {.ignore_case = true}), url);
  check(UrlPattern::create_for_site(text), url);
  quillmar::UrlPatternInit init;
  init.hostname = std::string(text);
  init.pathname = std::string(text);
  check(UrlPattern::create(init), url);

  if (auto remote = quillmar::RemotePattern::compile(text)) {
    if (auto page = quillmar::parse_url(url)) {
      if (remote->matches(*page) != remote->matches_by_matcher(*page)) __builtin_trap();
    }
  }
  return 0;
}
