// Media type parsing and serialisation against the browsers' shared test data: each case's
// input must serialise to its output, or fail to parse when the output is null.
#include "support/media_type.h"
#include "tests/conformance/runner_common.h"

using namespace quillmar;

int main(int argc, char** argv) {
  return conformance::run(
      argc, argv, "mime-types.json", [](const nlohmann::json& item, conformance::Tally& tally) {
        if (item.is_string()) return;  // section titles
        const std::string input = item.at("input").get<std::string>();
        const auto& output = item.at("output");
        const auto parsed = parse_media_type(input);
        const std::string got = parsed ? parsed->serialize() : "failure";
        const std::string want = output.is_null() ? "failure" : output.get<std::string>();
        tally.check(got == want, "input " + conformance::quoted(input) + ": expected " +
                                     conformance::quoted(want) + ", got " +
                                     conformance::quoted(got));
      });
}
