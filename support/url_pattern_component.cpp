/*
 * Turns a component's parsed parts into one RE2 program and runs it on the text of that URL
 * component. Component::compile() parses the pattern, has generate_regular_expression() write the
 * RE2 source, compiles it and records what matching needs later. The generator adds a capturing
 * group and a name for each part that isn't fixed text, and exec() relies on that order to name
 * the captures. A lone "*" bypasses RE2 in both test() and exec(), so the shortcut has to give the
 * program's answers.
 */
#include "support/url_pattern_component.h"

#include <re2/re2.h>

#include <cstdio>

#include "support/url_pattern_js_regexp.h"
#include "support/url_pattern_text.h"

namespace quillmar::url_pattern {

namespace {

// Every character other than letters and digits is written as \x{...}: RE2 then reads the text
// literally whatever it holds (punctuation, controls, NUL).
std::string escape_literal(std::string_view text) {
  // For example, "a-b" becomes a\x{2D}b. Even eight hex digits with wrapping and terminator need
  // just 13 bytes of the buffer.
  std::string out;
  char buffer[16];
  for (char32_t c : decode_utf8(text)) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
      out.push_back(static_cast<char>(c));
    } else {
      std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// A page's "[^<delimiter>]+?", or "[^]+?" (anything) when there is no delimiter.
std::string segment_wildcard(const PatternOptions& options) {
  if (options.delimiter.empty()) return "(?s:.)+?";
  return "[^" + escape_literal(options.delimiter) + "]+?";
}

// A page's ".*": "." stops at line terminators.
constexpr std::string_view kFullWildcard = "[^\\n\\r\\x{2028}\\x{2029}]*";

}  // namespace

Result<ComponentRegexp> generate_regular_expression(const std::vector<Part>& parts,
                                                    const PatternOptions& options) {
  ComponentRegexp result;
  std::string& out = result.source;
  out = "^";
  // Fixed text "/books", then a segment wildcard with prefix "/" and delimiter "/", gives
  // ^\x{2F}books(?:\x{2F}([^\x{2F}]+?))$.
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      // The group makes the modifier cover the whole text and not just its last character.
      if (part.modifier == PartModifier::None)
        out += escape_literal(part.value);
      else
        out += "(?:" + escape_literal(part.value) + ")" + std::string(modifier);
      continue;
    }
    result.group_names.push_back(part.name);
    std::string value;
    if (part.type == PartType::SegmentWildcard) {
      value = segment_wildcard(options);
    } else if (part.type == PartType::FullWildcard) {
      value = kFullWildcard;
    } else {
      auto translated = translate_js_regexp(part.value, options.ignore_case);
      if (!translated) return translated.error();
      value = std::move(translated->re2);
    }
    const bool single =
        part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
    if (part.prefix.empty() && part.suffix.empty()) {
      // For a repeated value the capture goes around the repetition and so holds the whole run;
      // (value)+ would keep just the last round.
      if (single)
        out += "(" + value + ")" + std::string(modifier);
      else
        out += "((?:" + value + ")" + std::string(modifier) + ")";
      continue;
    }
    const std::string prefix = escape_literal(part.prefix);
    const std::string suffix = escape_literal(part.suffix);
    if (single) {
      out += "(?:" + prefix + "(" + value + ")" + suffix + ")" + std::string(modifier);
      continue;
    }
    // A repeated group with a prefix or suffix: the separators sit between the repetitions.
    out += "(?:" + prefix + "((?:" + value + ")(?:" + suffix + prefix + "(?:" + value + "))*)" +
           suffix + ")";
    // The group above already demands one repetition, so one-or-more needs nothing further. With
    // prefix "/" it captures "a/b" from "/a/b"; the "?" also admits empty text, which leaves the
    // group unset.
    if (part.modifier == PartModifier::ZeroOrMore) out += "?";
  }
  out += "$";
  return result;
}

Result<Component> Component::compile(std::string_view input, const EncodingCallback& encode,
                                     const PatternOptions& options) {
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return parts.error();
  auto regexp = generate_regular_expression(*parts, options);
  if (!regexp) return regexp.error();

  RE2::Options re2_options;
  re2_options.set_encoding(RE2::Options::EncodingUTF8);
  re2_options.set_case_sensitive(!options.ignore_case);
  // Failures go back to the caller through the ok() check below instead of to the log.
  re2_options.set_log_errors(false);
  auto compiled = std::make_shared<const re2::RE2>(regexp->source, re2_options);
  if (!compiled->ok()) {
    return make_error("pattern can't be compiled: " + compiled->error());
  }

  Component component;
  component.pattern_string_ = generate_pattern_string(*parts, options);
  component.regexp_ = std::move(compiled);
  component.group_names_ = std::move(regexp->group_names);
  // A prefix, suffix or modifier changes what is matched or captured, so such a part must go
  // through RE2.
  component.is_lone_wildcard_ = parts->size() == 1 && (*parts)[0].type == PartType::FullWildcard &&
                                (*parts)[0].modifier == PartModifier::None &&
                                (*parts)[0].prefix.empty() && (*parts)[0].suffix.empty();
  for (const Part& part : *parts) {
    if (part.type == PartType::Regexp) component.has_regexp_groups_ = true;
    // Filled for the same parts as group_names_, so that exec() can use one index for both. With a
    // prefix or suffix the "?" covers the outer group, so an empty capture is a real value and is
    // kept.
    if (part.type != PartType::FixedText) {
      component.empty_means_unset_.push_back(part.modifier == PartModifier::Optional &&
                                             part.prefix.empty() && part.suffix.empty());
    }
  }
  return component;
}

namespace {

// Whether UTF-8 text holds "\n", "\r", U+2028 or U+2029, which a page's "." doesn't match.
// One memchr pass per byte value: much faster than a per-character loop on long queries.
bool has_line_terminator(std::string_view text) {
  if (text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos) {
    return true;
  }
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8. Near the end of the text substr returns
  // fewer bytes and the comparison fails.
  for (size_t i = text.find('\xE2'); i != std::string_view::npos; i = text.find('\xE2', i + 1)) {
    if (text.substr(i + 1, 2) == "\x80\xA8" || text.substr(i + 1, 2) == "\x80\xA9") return true;
  }
  return false;
}

}  // namespace

bool Component::test(std::string_view input) const {
  if (is_lone_wildcard_) return !has_line_terminator(input);
  // Asking for no captures spares RE2 the work of locating groups.
  return regexp_->Match(re2::StringPiece(input.data(), input.size()), 0, input.size(),
                        RE2::ANCHOR_BOTH, nullptr, 0);
}

std::optional<UrlPatternComponentResult> Component::exec(std::string_view input) const {
  if (is_lone_wildcard_) {
    if (has_line_terminator(input)) return std::nullopt;
    return UrlPatternComponentResult{std::string(input), {{group_names_[0], std::string(input)}}};
  }
  const int groups = regexp_->NumberOfCapturingGroups();
  // Slot 0 receives the whole match, so the groups start at 1.
  std::vector<re2::StringPiece> matches(static_cast<size_t>(groups) + 1);
  if (!regexp_->Match(re2::StringPiece(input.data(), input.size()), 0, input.size(),
                      RE2::ANCHOR_BOTH, matches.data(), groups + 1)) {
    return std::nullopt;
  }
  UrlPatternComponentResult result;
  result.input = std::string(input);
  // Group i of the program belongs to the i-th name. Named groups inside a page's regexp
  // shift the later ones, as they do in a page.
  for (size_t i = 0; i < group_names_.size() && i + 1 < matches.size(); ++i) {
    const re2::StringPiece& m = matches[i + 1];
    std::optional<std::string> value;
    // A null data() marks a group that took no part, as opposed to one that matched the empty
    // string.
    if (m.data() != nullptr && !(m.empty() && empty_means_unset_[i])) {
      value = std::string(m.data(), m.size());
    }
    result.groups.emplace_back(group_names_[i], std::move(value));
  }
  return result;
}

bool matches_special_scheme(const Component& protocol) {
  // Runs the compiled pattern on each scheme, so "http{s}?" and "*" both qualify while "data"
  // doesn't.
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.test(scheme)) return true;
  }
  return false;
}

}  // namespace quillmar::url_pattern
