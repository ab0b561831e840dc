/*
 * Turns a pattern string into parts in two stages, tokenizing it strictly and then letting
 * PatternParser consume the tokens from left to right, and also turns parts back into a string.
 * Plain characters collect in pending_fixed_value_ and are flushed as one FixedText part before a
 * group is added, which keeps parts in source order and lets the encoding callback see whole runs
 * of text. The generator adds braces and backslashes where neighbouring parts would otherwise be
 * read differently when the string is parsed again.
 */
#include "support/url_pattern_parser.h"

#include <unordered_set>
#include <utility>

#include "support/url_pattern_text.h"
#include "support/url_pattern_tokenizer.h"

namespace quillmar::url_pattern {

namespace {

constexpr std::string_view kFullWildcardRegexp = ".*";

bool is_regexp_syntax_char(char c) {
  return std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos;
}

std::string escape_regexp_string(std::string_view input) {
  std::string out;
  for (char c : input) {
    if (is_regexp_syntax_char(c)) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The regexp source an unnamed ":name" group stands for, as a page's regexp would spell it.
std::string segment_wildcard_regexp(const PatternOptions& options) {
  // For a pathname this gives "[^\/]+?" and for a hostname "[^\.]+?". With no delimiter it gives
  // "[^]+?", which in a page's regexp matches one or more of any character.
  std::string out = "[^";
  out += escape_regexp_string(options.delimiter);
  out += "]+?";
  return out;
}

bool starts_with_ascii_digit(std::string_view s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

char32_t first_code_point(std::string_view s) {
  // An empty string yields 0, which is not a name character, so callers need no separate test for
  // it.
  const std::u32string cps = decode_utf8(s);
  return cps.empty() ? 0 : cps.front();
}

// Holds references to the options and the callback, so both must outlive the parser. tokens_ isn't
// changed after construction, which keeps the Token pointers handed out by try_consume valid.
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        encode_(encode),
        segment_wildcard_(segment_wildcard_regexp(options)),
        options_(options) {}

  Result<std::vector<Part>> run() {
    while (index_ < tokens_.size()) {
      // A successful step consumes at least one token, the End token included, so the loop
      // finishes.
      if (auto r = step(); !r) return r.error();
    }
    return std::move(parts_);
  }

 private:
  Result<void> step() {
    // A character is taken first because it may be the prefix of a group right after it. For a
    // pathname, "/:id" makes "/" the prefix of id, while in "a:id" the "a" goes back to the fixed
    // text. An escaped character is tried only later, so "\/:id" leaves the slash as fixed text.
    const Token* char_token = try_consume(TokenType::Char);
    const Token* name_token = try_consume(TokenType::Name);
    const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
    if (name_token || regexp_or_wildcard) {
      std::string prefix = char_token ? char_token->value : "";
      if (!prefix.empty() && prefix != options_.prefix) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return r;
      const Token* modifier = try_consume_modifier();
      return add_part(prefix, name_token, regexp_or_wildcard, "", modifier);
    }
    const Token* fixed = char_token ? char_token : try_consume(TokenType::EscapedChar);
    if (fixed) {
      pending_fixed_value_ += fixed->value;
      return {};
    }
    if (try_consume(TokenType::Open)) {
      // Inside braces the text before and after the group becomes prefix and suffix whatever
      // characters it has. Braces don't nest: a second "{" is not text, so the test for "}" fails.
      const std::string prefix = consume_text();
      name_token = try_consume(TokenType::Name);
      regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      const std::string suffix = consume_text();
      if (!try_consume(TokenType::Close)) return unexpected_token("\"}\"");
      const Token* modifier = try_consume_modifier();
      return add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier);
    }
    if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return r;
    // Whatever can't start a part ends up here, such as a "+" with nothing before it, and is
    // reported with its offset.
    if (!try_consume(TokenType::End)) return unexpected_token("the end");
    return {};
  }

  Error unexpected_token(std::string_view expected) const {
    const size_t at = index_ < tokens_.size() ? tokens_[index_].index : 0;
    return make_error("invalid pattern: expected " + std::string(expected) + " at offset " +
                      std::to_string(at));
  }

  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }

  const Token* try_consume_modifier() {
    if (const Token* t = try_consume(TokenType::OtherModifier)) return t;
    return try_consume(TokenType::Asterisk);
  }

  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* t = try_consume(TokenType::Regexp);
    // After a name, "*" is left alone so that it is read as the modifier: ":id*" repeats id and
    // adds no wildcard.
    if (!name_token && !t) t = try_consume(TokenType::Asterisk);
    return t;
  }

  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* t = try_consume(TokenType::Char);
      if (!t) t = try_consume(TokenType::EscapedChar);
      if (!t) break;
      result += t->value;
    }
    return result;
  }

  Result<void> maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty()) return {};
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded) return encoded.error();
    pending_fixed_value_.clear();
    parts_.push_back(
        Part{PartType::FixedText, std::move(*encoded), PartModifier::None, "", "", ""});
    return {};
  }

  Result<void> add_part(const std::string& prefix, const Token* name_token,
                        const Token* regexp_or_wildcard, const std::string& suffix,
                        const Token* modifier_token) {
    PartModifier modifier = PartModifier::None;
    if (modifier_token) {
      if (modifier_token->value == "?")
        modifier = PartModifier::Optional;
      else if (modifier_token->value == "*")
        modifier = PartModifier::ZeroOrMore;
      else
        modifier = PartModifier::OneOrMore;
    }
    // Braces without a group or modifier change nothing, so their text joins the run around them:
    // "a{bc}d" becomes the single fixed text "abcd". The suffix is empty in this case, because the
    // first consume_text() took all the text.
    if (!name_token && !regexp_or_wildcard && modifier == PartModifier::None) {
      pending_fixed_value_ += prefix;
      return {};
    }
    if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return r;
    if (!name_token && !regexp_or_wildcard) {
      // A group of fixed text only, such as "{abc}?".
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return encoded.error();
      parts_.push_back(Part{PartType::FixedText, std::move(*encoded), modifier, "", "", ""});
      return {};
    }
    std::string regexp_value;
    if (!regexp_or_wildcard)
      regexp_value = segment_wildcard_;
    else if (regexp_or_wildcard->type == TokenType::Asterisk)
      regexp_value = kFullWildcardRegexp;
    else
      regexp_value = regexp_or_wildcard->value;

    // The type is chosen by the regexp's text, not by how it was written: "(.*)" becomes the same
    // kind of part as "*", and for a pathname ":id([^\/]+?)" the same as ":id". Only true Regexp
    // parts keep a value.
    PartType type = PartType::Regexp;
    if (regexp_value == segment_wildcard_) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token)
      name = name_token->value;
    else
      name = std::to_string(next_numeric_name_++);
    if (!names_.insert(name).second) {
      return make_error("invalid pattern: duplicate group name \"" + name + "\"");
    }
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return encoded_prefix.error();
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return encoded_suffix.error();
    parts_.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                          std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
  }

  std::vector<Token> tokens_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_;
  const PatternOptions& options_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  size_t index_ = 0;
  size_t next_numeric_name_ = 0;
  std::unordered_set<std::string> names_;
};

}  // namespace

Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const PatternOptions& options,
                                               const EncodingCallback& encode) {
  auto tokens = tokenize(decode_utf8(input), TokenizePolicy::Strict);
  if (!tokens) return tokens.error();
  return PatternParser(std::move(*tokens), options, encode).run();
}

std::string_view modifier_text(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::Optional:
      return "?";
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  return "";
}

std::string escape_pattern_string(std::string_view input) {
  std::string out;
  for (char c : input) {
    // Works byte by byte on UTF-8, since the bytes of a multi-byte character never equal one of
    // these ASCII characters.
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        result += '{';
        result += escape_pattern_string(part.value);
        result += '}';
        result += modifier_text(part.modifier);
      }
      continue;
    }
    // Names starting with a digit were assigned by the parser and are not written out; parsing the
    // result numbers the groups again.
    const bool custom_name = !starts_with_ascii_digit(part.name);
    // A suffix, or a prefix other than the default one, can only be written inside braces.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next && next->prefix.empty() &&
        next->suffix.empty()) {
      // ":name" followed by text that would read as more of the name needs braces.
      if (next->type == PartType::FixedText) {
        needs_grouping = is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        // An unnamed group right after ":a" would be taken as the regexp of a, so the two are
        // written as "{:a}(x)".
        needs_grouping = starts_with_ascii_digit(next->name);
      }
    }
    // Fixed text ending in the prefix character would lose it to this group. Fixed "/" followed by
    // id with no prefix is written "/{:id}", because "/:id" would make the slash a prefix.
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      result += '(';
      result += segment_wildcard_regexp(options);
      result += ')';
    } else if (part.type == PartType::FullWildcard) {
      // A bare "*" is used only where it can't be read as the modifier of the part before. After
      // "{:a}" it would be, so the wildcard is written "(.*)" there.
      if (!custom_name &&
          (!previous || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += '(';
        result += kFullWildcardRegexp;
        result += ')';
      }
    }
    // The backslash ends the name: id with the suffix "s" is written "{:id\s}", not "{:ids}". Name
    // characters are not among those escape_pattern_string escapes, so the backslash isn't
    // doubled.
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_text(part.modifier);
  }
  return result;
}

}  // namespace quillmar::url_pattern
