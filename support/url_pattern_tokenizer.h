// Splits a pattern string into tokens: the first step of both the pattern parser and the
// constructor-string parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quillmar::url_pattern {

enum class TokenType {
  Open,           // "{"
  Close,          // "}"
  Regexp,         // "(...)": value is the text inside
  Name,           // ":name": value is the name
  Char,           // any other code point
  EscapedChar,    // "\x": value is x
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*"
  End,
  InvalidChar,  // only in lenient mode, where errors become tokens
};

struct Token {
  TokenType type = TokenType::End;
  size_t index = 0;   // code point offset of the token in the input
  std::string value;  // UTF-8
};

// Strict mode fails on the first malformed name, regexp or trailing backslash; lenient mode
// records it as an InvalidChar token and continues. The list always ends with an End token.
enum class TokenizePolicy { Strict, Lenient };

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

}  // namespace quillmar::url_pattern
