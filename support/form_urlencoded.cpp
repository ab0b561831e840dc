/*
 * Parses and writes form-encoded name/value lists, keeping their order and any repeated names.
 * Parsing splits the raw text first and decodes each part afterwards, so an encoded "&" or "="
 * stays inside its name or value.
 */
#include "support/form_urlencoded.h"

#include <algorithm>

#include "support/percent_encoding.h"
#include "support/url.h"

namespace quillmar {
namespace {

std::string decode_part(std::string_view part) {
  std::string spaced(part);
  // Must come before percent-decoding: "a%2Bb" then keeps its plus sign, while "a+b" becomes "a
  // b".
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return percent_decode_lossy(spaced);
}

}  // namespace

FormPairs parse_form_urlencoded(std::string_view input) {
  FormPairs pairs;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view sequence = input.substr(start, end - start);
    if (!sequence.empty()) {
      const size_t eq = sequence.find('=');
      const std::string_view name = sequence.substr(0, eq);
      // "a=b=c" gives the value "b=c"; "a" alone gives the name "a" with an empty value.
      const std::string_view value =
          eq == std::string_view::npos ? std::string_view() : sequence.substr(eq + 1);
      pairs.emplace_back(decode_part(name), decode_part(value));
    }
    start = end + 1;
  }
  return pairs;
}

std::string serialize_form_urlencoded(const FormPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    percent_encode_append(out, name, PercentEncodeSet::FormUrlencoded, true);
    out += '=';
    percent_encode_append(out, value, PercentEncodeSet::FormUrlencoded, true);
  }
  return out;
}

}  // namespace quillmar
