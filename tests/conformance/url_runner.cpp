// Runs the public URL parsing cases: every case must parse (or fail) and expose the expected
// components. Usage: url_runner [urltestdata.json] [--minimum N]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/form_urlencoded.h"
#include "support/url.h"

#ifndef QUILLMAR_TESTDATA_DIR
#define QUILLMAR_TESTDATA_DIR "tests/conformance/data"
#endif

namespace {

using nlohmann::json;
using quillmar::Url;

struct Options {
  // Adjacent literals are joined here, so the macro must expand to a string literal, not to an
  // expression.
  std::string data_file = QUILLMAR_TESTDATA_DIR "/urltestdata.json";
  long minimum = 0;
};

// Takes at most one file name and `--minimum N`, in either order. A second file name, an unknown
// option or a `--minimum` with nothing after it yields nullopt, which main() answers with the
// usage line.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--minimum" && i + 1 < argc) {
      char* end = nullptr;
      options.minimum = std::strtol(argv[++i], &end, 10);
      // strtol stops at the first character it can't use: "12x" leaves `end` on the 'x' and is
      // refused.
      if (end == nullptr || *end != '\0') return std::nullopt;
    } else if (!have_file && arg.rfind("--", 0) != 0) {
      options.data_file = arg;
      have_file = true;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::string describe(const json& test) {
  std::string text = "input " + test.at("input").dump();
  if (test.contains("base") && !test.at("base").is_null())
    text += " base " + test.at("base").dump();
  return text;
}

// Returns the mismatches between the parsed URL and the case, empty when it passes.
std::string check(const json& test) {
  // A missing base and a null one are treated alike: neither is a string, so `base` stays empty.
  // The conditional makes a temporary, which the reference keeps alive until the function returns.
  const json& base_text = test.contains("base") ? test.at("base") : json();
  std::optional<Url> base;
  if (base_text.is_string()) {
    quillmar::Result<Url> parsed_base = quillmar::parse_url(base_text.get<std::string>());
    if (!parsed_base) {
      // A case that expects failure also passes when its base is what fails to parse.
      return test.value("failure", false) ? "" : "base did not parse";
    }
    base = std::move(parsed_base.value());
  }
  const std::string input = test.at("input").get<std::string>();
  const quillmar::Result<Url> result = quillmar::parse_url(input, base ? &*base : nullptr);
  if (test.value("failure", false)) {
    return result ? "parsed as " + json(result->href()).dump() + ", expected failure" : "";
  }
  if (!result) return "failed to parse: " + result.message();
  const Url& url = result.value();
  // The keys are the field names of the test data, each paired with the value the parsed URL gives
  // for it.
  const std::pair<const char*, std::string> fields[] = {
      {"href", url.href()},         {"origin", url.origin()},   {"protocol", url.protocol()},
      {"username", url.username},   {"password", url.password}, {"host", url.host_port()},
      {"hostname", url.hostname()}, {"port", url.port_text()},  {"pathname", url.pathname()},
      {"search", url.search()},     {"hash", url.hash()},
  };
  std::string mismatches;
  for (const auto& [key, actual] : fields) {
    // A case may leave components out; those are not compared.
    if (!test.contains(key)) continue;
    const std::string expected = test.at(key).get<std::string>();
    if (expected != actual) {
      mismatches += std::string(" ") + key + ": expected " + json(expected).dump() + ", got " +
                    json(actual).dump() + ";";
    }
  }
  if (test.contains("searchParams")) {
    const std::string expected = test.at("searchParams").get<std::string>();
    // The expected text is the query after a round trip through the form parser and serialiser. A
    // URL without a query counts as an empty one.
    const std::string actual = quillmar::serialize_form_urlencoded(
        quillmar::parse_form_urlencoded(url.query.value_or("")));
    if (expected != actual) {
      mismatches +=
          " searchParams: expected " + json(expected).dump() + ", got " + json(actual).dump() + ";";
    }
  }
  return mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: url_runner [urltestdata.json] [--minimum N]\n";
    return 2;
  }
  json cases;
  try {
    std::ifstream in(options->data_file, std::ios::binary);
    if (!in) {
      std::cerr << "cannot open " << options->data_file << "\n";
      return 2;
    }
    cases = json::parse(in);
  } catch (const json::exception& e) {
    std::cerr << "cannot read " << options->data_file << ": " << e.what() << "\n";
    return 2;
  }
  long passed = 0;
  long failed = 0;
  for (const json& test : cases) {
    if (!test.is_object()) continue;  // comment strings between the cases
    std::string outcome;
    // A key of the wrong type throws inside check(). Catching it here, within the loop, counts
    // that case as failed and lets the later ones run.
    try {
      outcome = check(test);
    } catch (const json::exception& e) {
      outcome = std::string("malformed case: ") + e.what();
    }
    if (outcome.empty()) {
      ++passed;
    } else {
      ++failed;
      std::cout << "FAIL " << describe(test) << ": " << outcome << "\n";
    }
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  // Failures alone don't change the exit status; only too few passes do. With the default minimum
  // of 0 the run ends with 0 whatever failed, while 2 is kept for bad arguments or unreadable
  // data.
  if (passed < options->minimum) {
    std::cerr << "fewer than the required " << options->minimum << " cases passed\n";
    return 1;
  }
  return 0;
}
