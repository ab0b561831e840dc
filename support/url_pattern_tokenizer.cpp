/*
 * Scans the code points once, with step() choosing the token type from the first one. index_ is
 * the start of the current token and next_index_ the position after the last code point read;
 * name() and regexp() scan ahead and commit their end through add_token, which moves index_ on.
 * Malformed input goes through tokenizing_error, which either stops the scan or records a token,
 * depending on the policy.
 */
#include "support/url_pattern_tokenizer.h"

#include <utility>

#include "support/url_pattern_text.h"

namespace quillmar::url_pattern {

namespace {

class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Result<std::vector<Token>> run() {
    // There is at most one token per code point, plus End.
    tokens_.reserve(input_.size() + 1);
    while (index_ < input_.size()) {
      seek_and_get_next_code_point(index_);
      if (!step()) return make_error(std::move(error_));
    }
    add_token(TokenType::End, index_, index_);
    return std::move(tokens_);
  }

 private:
  // One token starting at index_; false on a strict-mode error.
  bool step() {
    switch (code_point_) {
      case U'*':
        add_token_default(TokenType::Asterisk);
        return true;
      case U'+':
      case U'?':
        add_token_default(TokenType::OtherModifier);
        return true;
      case U'\\':
        if (index_ == input_.size() - 1) return tokenizing_error(next_index_, index_);
        {
          const size_t escaped_index = next_index_;
          get_next_code_point();
          // The token's index is that of the backslash, while its value starts one later.
          add_token(TokenType::EscapedChar, next_index_, escaped_index);
        }
        return true;
      case U'{':
        add_token_default(TokenType::Open);
        return true;
      case U'}':
        add_token_default(TokenType::Close);
        return true;
      case U':':
        return name();
      case U'(':
        return regexp();
      default:
        add_token_default(TokenType::Char);
        return true;
    }
  }

  bool name() {
    size_t position = next_index_;
    const size_t start = position;
    while (position < input_.size()) {
      seek_and_get_next_code_point(position);
      // The code point that ends the name is not consumed. In ":id/" the scan stops at position 3,
      // giving "id" and leaving "/" for the next token.
      if (!is_valid_name_code_point(code_point_, position == start)) break;
      position = next_index_;
    }
    if (position <= start) return tokenizing_error(start, index_);
    add_token(TokenType::Name, position, start);
    return true;
  }

  // Finds the ")" that matches the opening one by counting depth. Character classes get no special
  // treatment, so a parenthesis inside one counts too unless it has a backslash.
  bool regexp() {
    size_t depth = 1;
    size_t position = next_index_;
    const size_t start = position;
    // In lenient mode only the "(" becomes an InvalidChar token, and scanning resumes right after
    // it.
    const auto fail = [&] { return tokenizing_error(start, index_); };
    while (position < input_.size()) {
      seek_and_get_next_code_point(position);
      if (code_point_ > 0x7F) return fail();
      if (position == start && code_point_ == U'?') return fail();
      if (code_point_ == U'\\') {
        if (position == input_.size() - 1) return fail();
        get_next_code_point();
        if (code_point_ > 0x7F) return fail();
        // Skips the escaped character as well, so "\)" doesn't close the group and "\(" doesn't
        // open one.
        position = next_index_;
        continue;
      }
      if (code_point_ == U')') {
        if (--depth == 0) {
          position = next_index_;
          break;
        }
      } else if (code_point_ == U'(') {
        ++depth;
        if (position == input_.size() - 1) return fail();
        const size_t temporary = next_index_;
        get_next_code_point();
        // Only non-capturing and special groups: a plain capture would shift the group numbers.
        if (code_point_ != U'?') return fail();
        // The look at the next code point is undone so that the loop reads the "?" in its turn.
        next_index_ = temporary;
      }
      position = next_index_;
    }
    if (depth != 0) return fail();
    // Leaves out the closing parenthesis: for "(ab)" start is 1 and position 4, so the length is
    // 2.
    const size_t length = position - start - 1;
    if (length == 0) return fail();
    add_token(TokenType::Regexp, position, start, length);
    return true;
  }

  // Returns what step() should return, so callers can pass the result straight on. In lenient mode
  // the token covers value_position up to next_position: ":" alone for ":8080".
  bool tokenizing_error(size_t next_position, size_t value_position) {
    if (policy_ == TokenizePolicy::Strict) {
      error_ = "invalid pattern: malformed token at offset " + std::to_string(value_position);
      return false;
    }
    add_token(TokenType::InvalidChar, next_position, value_position);
    return true;
  }

  void seek_and_get_next_code_point(size_t index) {
    next_index_ = index;
    get_next_code_point();
  }
  // Has no bounds check; each caller first makes sure that a code point is left.
  void get_next_code_point() { code_point_ = input_[next_index_++]; }

  void add_token_default(TokenType type) { add_token(type, next_index_, index_); }
  void add_token(TokenType type, size_t next_position, size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  void add_token(TokenType type, size_t next_position, size_t value_position, size_t length) {
    // The token records index_ before the next line moves it.
    tokens_.push_back(Token{type, index_, encode_utf8(input_.substr(value_position, length))});
    index_ = next_position;
  }

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  size_t index_ = 0;
  size_t next_index_ = 0;
  char32_t code_point_ = 0;
  std::string error_;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace quillmar::url_pattern
