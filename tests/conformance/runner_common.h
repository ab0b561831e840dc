// Shared plumbing of the conformance runners: arguments, the data file, the tally.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillmar::conformance {

#ifndef QUILLMAR_TESTDATA_DIR
#define QUILLMAR_TESTDATA_DIR "tests/conformance/data"
#endif

struct RunnerArgs {
  std::string data_path;
  std::size_t minimum = 0;
};

// `runner [DATA_FILE] [--minimum N]`; the data file defaults to the repository's copy.
inline std::optional<RunnerArgs> parse_args(int argc, char** argv, std::string_view default_file) {
  RunnerArgs args{std::string(QUILLMAR_TESTDATA_DIR) + "/" + std::string(default_file)};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--minimum" && i + 1 < argc) {
      char* end = nullptr;
      args.minimum = std::strtoull(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0') {
        std::cerr << "--minimum needs a number\n";
        return std::nullopt;
      }
    } else if (!arg.starts_with("--")) {
      args.data_path = arg;
    } else {
      std::cerr << "usage: " << argv[0] << " [DATA_FILE] [--minimum N]\n";
      return std::nullopt;
    }
  }
  return args;
}

inline std::optional<nlohmann::json> load_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << path << "\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    std::cerr << "not JSON: " << path << "\n";
    return std::nullopt;
  }
  return json;
}

// A text as a JSON string literal, so control characters and bad UTF-8 print legibly.
inline std::string quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
}

class Tally {
 public:
  void pass() { ++passed_; }
  void fail(const std::string& what) {
    ++failed_;
    std::cout << "FAIL " << what << "\n";
  }
  void check(bool ok, const std::string& what) { ok ? pass() : fail(what); }

  // Prints the summary line; the exit status says whether the minimum was reached.
  int finish(std::size_t minimum) const {
    std::cout << passed_ << " passed, " << failed_ << " failed\n";
    if (passed_ < minimum) {
      std::cout << "below the recorded minimum of " << minimum << "\n";
      return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
  }

 private:
  std::size_t passed_ = 0;
  std::size_t failed_ = 0;
};

// The whole runner: reads the data file (a JSON array), calls `per_case(item, tally)` for each
// element and prints the tally. A malformed data file ends it with a message, not an abort.
template <class PerCase>
int run(int argc, char** argv, std::string_view default_file, PerCase per_case) {
  const auto args = parse_args(argc, argv, default_file);
  if (!args) return 2;
  const auto data = load_json(args->data_path);
  if (!data || !data->is_array()) return 2;
  try {
    Tally tally;
    for (const auto& item : *data) per_case(item, tally);
    return tally.finish(args->minimum);
  } catch (const nlohmann::json::exception& e) {
    std::cerr << "malformed test data: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace quillmar::conformance
