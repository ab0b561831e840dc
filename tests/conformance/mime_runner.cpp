// Media type parsing and serialisation against the browsers' shared test data: each case's
// input must serialise to its output, or fail to parse when the output is null.
#include "support/media_type.h"
#include "tests/conformance/runner_common.h"

using namespace quillmar;

int main(int argc, char** argv) {
  const auto args = conformance::parse_args(argc, argv, "mime-types.json");
  if (!args) return 2;
  const auto data = conformance::load_json(args->data_path);
  if (!data || !data->is_array()) return 2;

  return conformance::guarded([&] {
    conformance::Tally tally;
    for (const auto& item : *data) {
      if (item.is_string()) continue;  // section titles
      const std::string input = item.at("input").get<std::string>();
      const auto& output = item.at("output");
      const auto parsed = parse_media_type(input);
      const std::string got = parsed ? parsed->serialize() : "failure";
      const std::string want = output.is_null() ? "failure" : output.get<std::string>();
      tally.check(got == want, "input " + conformance::quoted(input) + ": expected " +
                                   conformance::quoted(want) + ", got " + conformance::quoted(got));
    }
    return tally.finish(args->minimum);
  });
}
