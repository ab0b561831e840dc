// Z85 against the reference vectors, in both directions.
#include <cstdint>

#include "support/z85.h"
#include "tests/conformance/runner_common.h"

using namespace quillmar;

namespace {

// Test data is trusted to hold hex digits; anything else reads as zero.
std::string from_hex(std::string_view hex) {
  // Upper-case digits read as zero too, so the vectors have to be in lower case. The decode check
  // needs that as well, since it compares with the lower-case output of to_hex().
  const auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
  };
  std::string out;
  // Takes whole pairs only: an odd last digit is left out, and empty text gives no bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // Without the cast, a byte such as 0x86 could be a negative char and give a negative index. As
    // uint8_t it splits into 8 and 6.
    out.push_back(kDigits[static_cast<uint8_t>(c) >> 4]);
    out.push_back(kDigits[static_cast<uint8_t>(c) & 0xF]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return conformance::run(
      argc, argv, "z85-vectors.json", [](const nlohmann::json& item, conformance::Tally& tally) {
        const std::string hex = item.at("hex").get<std::string>();
        const std::string z85 = item.at("z85").get<std::string>();

        const auto encoded = z85_encode(from_hex(hex));
        // An error message takes the place of the output, so a refusal fails the comparison and
        // shows its reason.
        const std::string got_text = encoded ? *encoded : "error: " + encoded.message();
        tally.check(got_text == z85, "encode " + hex + ": expected " + conformance::quoted(z85) +
                                         ", got " + conformance::quoted(got_text));

        // Decoding starts from the reference text, not from `got_text`, so an encoding fault can't
        // affect this second check.
        const auto decoded = z85_decode(z85);
        const std::string got_hex = decoded ? to_hex(*decoded) : "error: " + decoded.message();
        tally.check(got_hex == hex, "decode " + conformance::quoted(z85) + ": expected " + hex +
                                        ", got " + got_hex);
      });
}
