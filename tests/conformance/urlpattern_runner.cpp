// Runs the public URL pattern cases: each constructs a pattern (or must fail to), checks the
// normalised component patterns, then tests and matches the inputs.
// Usage: urlpattern_runner [urlpatterntestdata.json] [--minimum N]
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/url.h"
#include "support/url_pattern.h"
#include "tests/conformance/runner_common.h"

namespace {

using nlohmann::json;
using quillmar::UrlPattern;
using quillmar::UrlPatternInit;

// These names serve as keys into the test data and as arguments to both component() overloads, so
// their spelling must match both.
constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// True when four hex digits start at `at`; too little text left gives false. The cast is needed
// because isxdigit is undefined for negative char values.
bool is_hex4(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return false;
  for (size_t i = at; i < at + 4; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// A page's strings turn lone surrogates into U+FFFD on their way into a pattern; the JSON
// reader refuses them, so they are replaced in the text first.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Reads the four digits at `at`. Call it only after is_hex4() has accepted that position, since
  // stoul throws when it finds no digit.
  const auto unit = [&](size_t at) { return std::stoul(text.substr(at, 4), nullptr, 16); };
  // Escapes only occur inside string literals, so text outside them is copied unchanged.
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      out.push_back(c);
      continue;
    }
    if (c == '"') {
      in_string = false;
      out.push_back(c);
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    if (text[i + 1] != 'u' || !is_hex4(text, i + 2)) {
      out.append(text, i, 2);
      ++i;
      continue;
    }
    const unsigned long u = unit(i + 2);
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && text.compare(i + 6, 2, "\\u") == 0 && is_hex4(text, i + 8) &&
        unit(i + 8) >= 0xDC00 && unit(i + 8) <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\ufffd";
      i += 5;
    } else {
      out.append(text, i, 6);
      i += 5;
    }
  }
  return out;
}

UrlPatternInit to_init(const json& object) {
  UrlPatternInit init;
  // Sets a field only when the key holds a string. An absent key leaves the optional empty, which
  // stays distinct from a component given as "".
  const auto get = [&](const char* key, std::optional<std::string>& field) {
    if (object.contains(key) && object.at(key).is_string())
      field = object.at(key).get<std::string>();
  };
  get("protocol", init.protocol);
  get("username", init.username);
  get("password", init.password);
  get("hostname", init.hostname);
  get("port", init.port);
  get("pathname", init.pathname);
  get("search", init.search);
  get("hash", init.hash);
  get("baseURL", init.base_url);
  return init;
}

// Any name not listed falls through to the hash, so pass only names from kComponents. The same
// holds for the overload below.
const std::string& component(const UrlPattern& p, const std::string& name) {
  if (name == "protocol") return p.protocol();
  if (name == "username") return p.username();
  if (name == "password") return p.password();
  if (name == "hostname") return p.hostname();
  if (name == "port") return p.port();
  if (name == "pathname") return p.pathname();
  if (name == "search") return p.search();
  return p.hash();
}

const quillmar::UrlPatternComponentResult& component(const quillmar::UrlPatternResult& r,
                                                     const std::string& name) {
  if (name == "protocol") return r.protocol;
  if (name == "username") return r.username;
  if (name == "password") return r.password;
  if (name == "hostname") return r.hostname;
  if (name == "port") return r.port;
  if (name == "pathname") return r.pathname;
  if (name == "search") return r.search;
  return r.hash;
}

// The URL getter's value of a base URL component, without its separator.
std::string base_component(const quillmar::Url& url, const std::string& name) {
  if (name == "protocol") return url.scheme;
  if (name == "hostname") return url.hostname();
  if (name == "port") return url.port_text();
  if (name == "pathname") return url.pathname();
  if (name == "search") return url.query.value_or("");
  // Every remaining name ends here, username and password included, so expected_pattern() keeps
  // those two from reaching this function.
  return url.fragment.value_or("");
}

// Anything but an array holds nothing. Callers rely on this when they pass the null that stands
// for a missing list.
bool contains(const json& list, const std::string& value) {
  if (!list.is_array()) return false;
  for (const json& v : list) {
    if (v == value) return true;
  }
  return false;
}

// The expected pattern string of a component the case doesn't spell out: what the input
// gave, a wildcard after an earlier component, the base URL's value, or a wildcard.
std::string expected_pattern(const json& test, const std::string& name) {
  static const std::map<std::string, std::vector<std::string>> kEarlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  const json& pattern = test.at("pattern");
  const json empty = json::object();
  const json& first = !pattern.empty() ? pattern.at(0) : empty;
  // A value spelled out in the case wins over every rule below.
  if (test.contains("expected_obj") && test.at("expected_obj").is_object() &&
      test.at("expected_obj").contains(name)) {
    return test.at("expected_obj").at(name).get<std::string>();
  }
  std::optional<quillmar::Url> base;
  // The base URL sits either in the record or as a string after the pattern. One that doesn't
  // parse leaves `base` empty, so the component ends as a wildcard unless another rule applies.
  if (first.is_object() && first.contains("baseURL")) {
    if (auto parsed = quillmar::parse_url(first.at("baseURL").get<std::string>())) base = *parsed;
  } else if (pattern.size() > 1 && pattern.at(1).is_string()) {
    if (auto parsed = quillmar::parse_url(pattern.at(1).get<std::string>())) base = *parsed;
  }
  // This must come before the record and base rules, which could otherwise return "*" or an
  // inherited value for a component listed as empty.
  if (contains(test.value("exactly_empty_components", json()), name)) return "";
  // A component given as an empty string is not returned here; it goes on to the rules below.
  if (first.is_object() && first.contains(name) && first.at(name).is_string() &&
      !first.at(name).get<std::string>().empty()) {
    return first.at(name).get<std::string>();
  }
  // A pattern given as a string skips this step, since it has no keys to look at.
  if (first.is_object()) {
    for (const std::string& earlier : kEarlier.at(name)) {
      if (first.contains(earlier)) return "*";
    }
  }
  if (base && name != "username" && name != "password") return base_component(*base, name);
  return "*";
}

using Groups = std::map<std::string, std::optional<std::string>>;

std::string describe(const Groups& groups) {
  // A group that took no part in the match prints as null, which keeps it apart from one that
  // matched "". Invalid UTF-8 is replaced because dump() would otherwise throw on it.
  json out = json::object();
  for (const auto& [k, v] : groups) out[k] = v ? json(*v) : json();
  return out.dump(-1, ' ', true, json::error_handler_t::replace);
}

// Compares one component of an exec() result; returns the mismatch, empty when equal.
std::string check_component(const json& test, const quillmar::UrlPatternResult& result,
                            const std::string& name) {
  const json& expected_match = test.at("expected_match");
  std::string input;
  Groups expected;
  if (expected_match.contains(name)) {
    const json& e = expected_match.at(name);
    input = e.at("input").get<std::string>();
    for (const auto& [k, v] : e.at("groups").items()) {
      expected[k] = v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>());
    }
  } else if (!contains(test.value("exactly_empty_components", json()), name)) {
    // A component the case leaves out is expected to match as a wildcard does on empty input:
    // input "" and group "0" holding "". One listed as exactly empty has no wildcard, so it is
    // expected to have no groups.
    expected["0"] = "";
  }
  const auto& actual = component(result, name);
  // Copied into the map type of `expected`, so that the comparison doesn't depend on the order of
  // the groups.
  Groups actual_groups(actual.groups.begin(), actual.groups.end());
  if (actual.input != input || actual_groups != expected) {
    return " exec " + name + ": expected " + quillmar::conformance::quoted(input) + " " +
           describe(expected) + ", got " + quillmar::conformance::quoted(actual.input) + " " +
           describe(actual_groups);
  }
  return "";
}

std::string check_inputs(const json& test, const quillmar::UrlPatternResult& result) {
  const json& expected_match = test.at("expected_match");
  // The inputs reported by exec() should be those passed in, unless the expected match lists its
  // own.
  const json& inputs =
      expected_match.contains("inputs") ? expected_match.at("inputs") : test.at("inputs");
  if (inputs.size() != result.inputs.size()) return " exec inputs: wrong count";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const bool same =
        inputs.at(i).is_string()
            ? result.inputs[i] == quillmar::UrlPatternInput(inputs.at(i).get<std::string>())
            : result.inputs[i] == quillmar::UrlPatternInput(to_init(inputs.at(i)));
    if (!same) return " exec inputs[" + std::to_string(i) + "] differ";
  }
  return "";
}

// Returns the mismatches of one case, empty when it passes.
std::string check(const json& test) {
  const json& pattern = test.at("pattern");
  const json empty = json::object();
  const json& first = !pattern.empty() ? pattern.at(0) : empty;
  const bool expect_error = test.contains("expected_obj") && test.at("expected_obj") == "error";

  quillmar::UrlPatternOptions options;
  std::optional<std::string> base;
  // After the first element, a string is the base URL and an object holds the options; they are
  // told apart by type, not by position.
  for (size_t i = 1; i < pattern.size(); ++i) {
    if (pattern.at(i).is_string())
      base = pattern.at(i).get<std::string>();
    else if (pattern.at(i).is_object())
      options.ignore_case = pattern.at(i).value("ignoreCase", false);
  }
  // Stays empty when neither branch below applies, which the check after them treats like a failed
  // construction.
  std::optional<quillmar::Result<UrlPattern>> built;
  if (first.is_string()) {
    built = UrlPattern::create(first.get<std::string>(), base, options);
  } else if (!base) {
    built = UrlPattern::create(to_init(first), options);
  }
  // A record with a base URL string beside it has no constructor: the page API throws.
  if (!built || !*built) {
    if (expect_error) return "";
    return "construction failed: " + (built ? built->message() : std::string("record with base"));
  }
  if (expect_error) return "constructed, expected an error";
  const UrlPattern& p = built->value();

  // Mismatches are gathered rather than returned at once, so one report shows each component that
  // differs.
  std::string mismatches;
  for (const std::string name : kComponents) {
    const std::string expected = expected_pattern(test, name);
    if (component(p, name) != expected) {
      mismatches += " " + name + ": expected " + quillmar::conformance::quoted(expected) +
                    ", got " + quillmar::conformance::quoted(component(p, name));
    }
  }
  if (!test.contains("expected_match")) return mismatches;

  const json& inputs = test.at("inputs");
  const json& expected_match = test.at("expected_match");
  if (expected_match == "error") {
    // Only a record together with a base URL string is an error; there is no such overload.
    if (!(inputs.size() == 2 && inputs.at(0).is_object())) mismatches += " expected a test error";
    return mismatches;
  }
  // A case with no inputs is run with an empty record.
  const json input = inputs.empty() ? json::object() : inputs.at(0);
  std::optional<std::string> input_base;
  if (inputs.size() > 1) input_base = inputs.at(1).get<std::string>();

  // test() and exec() both run on the same input, and each is held to the expected outcome. A null
  // `expected_match` means that neither may match.
  bool tested = false;
  std::optional<quillmar::UrlPatternResult> result;
  if (input.is_string()) {
    tested = p.test(input.get<std::string>(), input_base);
    result = p.exec(input.get<std::string>(), input_base);
  } else {
    tested = p.test(to_init(input));
    result = p.exec(to_init(input));
  }
  if (tested != !expected_match.is_null()) {
    mismatches += std::string(" test() returned ") + (tested ? "true" : "false");
  }
  if (result.has_value() != !expected_match.is_null()) {
    mismatches += result ? " exec() matched, expected no match" : " exec() found no match";
    // Past this point both sides agree on whether there is a match. Without this return, a match
    // that was not expected would reach check_inputs(), which needs an object in `expected_match`.
    return mismatches;
  }
  if (!result) return mismatches;
  mismatches += check_inputs(test, *result);
  for (const std::string name : kComponents) mismatches += check_component(test, *result, name);
  return mismatches;
}

std::string describe(const json& test) {
  std::string text = "pattern " + test.at("pattern").dump();
  if (test.contains("inputs")) text += " inputs " + test.at("inputs").dump();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = quillmar::conformance::parse_args(argc, argv, "urlpatterntestdata.json");
  if (!args) return 2;
  std::ifstream file(args->data_path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot open " << args->data_path << "\n";
    return 2;
  }
  // The file is read as raw text first, because the surrogates must be replaced before the JSON
  // reader sees them. That is why this runner doesn't go through conformance::run().
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions off, a parse error gives a discarded value. That is not an array either, so
  // the check below covers both bad JSON and a wrong top-level type.
  const json data = json::parse(replace_lone_surrogates(text.str()), nullptr, false);
  if (!data.is_array()) {
    std::cerr << "not a JSON array: " << args->data_path << "\n";
    return 2;
  }
  quillmar::conformance::Tally tally;
  for (const json& test : data) {
    if (!test.is_object()) continue;  // comment strings
    std::string mismatches;
    // A value of the wrong type throws out of check(); it becomes this case's mismatch, and the
    // loop goes on.
    try {
      mismatches = check(test);
    } catch (const json::exception& e) {
      mismatches = std::string(" malformed case: ") + e.what();
    }
    tally.check(mismatches.empty(), describe(test) + ":" + mismatches);
  }
  return tally.finish(args->minimum);
}
