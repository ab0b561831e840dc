// Parses any bytes as a URL, alone and against bases of each kind; every URL that parses must
// serialise to text that parses back to the same text. Also drives the setters' state overrides.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/url.h"
#include "support/utf8.h"

namespace {

using quillmar::Url;

void check_round_trip(const Url& url) {
  const std::string href = url.href();
  if (!quillmar::is_valid_utf8(href)) __builtin_trap();
  const quillmar::Result<Url> again = quillmar::parse_url(href);
  if (!again || again->href() != href) __builtin_trap();
  // The getters must answer for every URL.
  (void)url.origin();
  (void)url.host_port();
  (void)url.pathname();
  (void)url.search();
  (void)url.hash();
}

const Url& base(size_t i) {
  static const Url bases[] = {
      quillmar::parse_url("https://user:pw@play.quillmar.com:8443/a/b/c?q=1#f").value(),
      quillmar::parse_url("file:///C:/dir/file.txt").value(),
      quillmar::parse_url("sc://host/p/q?x").value(),
      quillmar::parse_url("data:text/plain,opaque?x#y").value(),
  };
  return bases[i];
}

constexpr Url::State kOverrides[] = {
    Url::State::SchemeStart, Url::State::Host,  Url::State::Hostname, Url::State::Port,
    Url::State::PathStart,   Url::State::Query, Url::State::Fragment,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const quillmar::Result<Url> url = quillmar::parse_url(input)) check_round_trip(*url);
  for (size_t i = 0; i < 4; ++i) {
    if (const quillmar::Result<Url> url = quillmar::parse_url(input, &base(i))) {
      check_round_trip(*url);
    }
  }

  // Setters on each kind of URL: any answer is fine as long as nothing breaks.
  for (size_t i = 0; i < 4; ++i) {
    for (Url::State state : kOverrides) {
      Url url = base(i);
      if (state == Url::State::PathStart) url.path.clear();
      if (state == Url::State::Query) url.query = "";
      if (state == Url::State::Fragment) url.fragment = "";
      (void)quillmar::basic_url_parse(input, nullptr, url, state);
      (void)url.href();
      (void)url.origin();
    }
  }
  return 0;
}
