// Glob matching against the reference cases. A case with "error_pos" is a pattern that must be
// refused at that character; any other case gives a pattern, a text and whether they match.
#include "support/glob.h"
#include "tests/conformance/runner_common.h"

using namespace quillmar;

int main(int argc, char** argv) {
  return conformance::run(
      argc, argv, "glob-cases.json", [](const nlohmann::json& item, conformance::Tally& tally) {
        const std::string pattern = item.at("pattern").get<std::string>();
        const std::string where = "pattern " + conformance::quoted(pattern);

        if (item.contains("error_pos")) {
          const auto want = item.at("error_pos").get<std::size_t>();
          const auto error = find_glob_error(pattern);
          const bool refused = !Glob::compile(pattern).ok();
          if (!error || !refused) {
            tally.fail(where + ": accepted, expected an error at " + std::to_string(want));
          } else {
            tally.check(error->position == want, where + ": error at " +
                                                     std::to_string(error->position) +
                                                     ", expected at " + std::to_string(want));
          }
          return;
        }

        const std::string text = item.at("text").get<std::string>();
        const bool want = item.at("match").get<bool>();
        const auto glob = Glob::compile(pattern);
        if (!glob) {
          tally.fail(where + ": refused (" + glob.message() + ")");
          return;
        }
        const bool got = glob->matches(text);
        tally.check(got == want, where + " against " + conformance::quoted(text) + ": expected " +
                                     (want ? "a match" : "no match"));
      });
}
