// Z85 against the reference vectors, in both directions.
#include <cstdint>

#include "support/z85.h"
#include "tests/conformance/runner_common.h"

using namespace quillmar;

namespace {

std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out.push_back(kDigits[static_cast<uint8_t>(c) >> 4]);
    out.push_back(kDigits[static_cast<uint8_t>(c) & 0xF]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = conformance::parse_args(argc, argv, "z85-vectors.json");
  if (!args) return 2;
  const auto data = conformance::load_json(args->data_path);
  if (!data || !data->is_array()) return 2;

  return conformance::guarded([&] {
    conformance::Tally tally;
    for (const auto& item : *data) {
      const std::string hex = item.at("hex").get<std::string>();
      const std::string z85 = item.at("z85").get<std::string>();

      const auto encoded = z85_encode(from_hex(hex));
      const std::string got_text = encoded ? *encoded : "error: " + encoded.message();
      tally.check(got_text == z85, "encode " + hex + ": expected " + conformance::quoted(z85) +
                                       ", got " + conformance::quoted(got_text));

      const auto decoded = z85_decode(z85);
      const std::string got_hex = decoded ? to_hex(*decoded) : "error: " + decoded.message();
      tally.check(got_hex == hex,
                  "decode " + conformance::quoted(z85) + ": expected " + hex + ", got " + got_hex);
    }
    return tally.finish(args->minimum);
  });
}
