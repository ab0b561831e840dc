/*
 * Reads and writes JSON through nlohmann::json and words the errors for values of the wrong kind.
 * read_json scans the bracket depth before it parses, and turns the library's exceptions into
 * Result errors. describe_json renders a value for the two error builders at the end, using
 * write_json for scalars.
 */
#include "support/json_reader.h"

#include <optional>
#include <string>

namespace quillmar {
namespace {

// The position of the first bracket that opens level kMaxJsonDepth + 1, if any. Brackets inside
// strings do not count; the scan does not validate anything else.
std::optional<size_t> too_deep_at(std::string_view text) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxJsonDepth open levels still pass; the bracket that opens one more is reported.
      if (++depth > kMaxJsonDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The count is unsigned, so a stray closing bracket at level 0 must not lower it; the parser
      // reports that mistake.
      --depth;
    }
  }
  return std::nullopt;
}

std::string without_code(std::string_view what) {
  // "[json.exception.parse_error.101] parse error ..." -> "parse error ..."
  if (!what.empty() && what.front() == '[') {
    // A message without "] " is kept whole.
    if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

}  // namespace

Result<nlohmann::json> read_json(std::string_view text) {
  if (auto at = too_deep_at(text)) {
    // Both count from 1, and the column counts bytes: a bracket right after a newline is at column
    // 1.
    size_t line = 1, column = 1;
    for (size_t i = 0; i < *at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return make_error("recursion limit exceeded at line " + std::to_string(line) + ", column " +
                      std::to_string(column));
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return make_error(without_code(e.what()));
  }
}

std::string write_json(const nlohmann::json& value) {
  // An indent of -1 writes a single line, and false leaves non-ASCII text unescaped. With replace,
  // invalid UTF-8 in a string becomes U+FFFD, where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe_json(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "boolean `" + write_json(value) + "`";
    case Type::number_integer:
    case Type::number_unsigned:
      return "integer `" + write_json(value) + "`";
    case Type::number_float:
      return "floating point `" + write_json(value) + "`";
    case Type::string:
      // No backticks here, because the JSON form brings its own quotes.
      return "string " + write_json(value);
    case Type::array:
      // Containers are named by kind only, which keeps a large value out of the message.
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "no value";
}

Error invalid_type(const nlohmann::json& found, std::string_view expected) {
  // The integer 5 with expected "a string" gives "invalid type: integer `5`, expected a string".
  return make_error("invalid type: " + describe_json(found) + ", expected " +
                    std::string(expected));
}

Error invalid_value(const nlohmann::json& found, std::string_view expected) {
  return make_error("invalid value: " + describe_json(found) + ", expected " +
                    std::string(expected));
}

}  // namespace quillmar
