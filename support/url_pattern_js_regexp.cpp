/*
 * Walks the source once, left to right, handling one construct per step() and appending its RE2
 * form to out_. Three things carry over between steps: the cursor, a stack of flags with one entry
 * per open group, and whether the item just written may take a quantifier. Character classes and
 * class escapes go through code point sets and are written out as sets, so their meaning doesn't
 * depend on RE2's shorthands. The first error ends the walk and the partial output is dropped.
 */
#include "support/url_pattern_js_regexp.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/url_pattern_js_class.h"
#include "support/url_pattern_text.h"

namespace quillmar::url_pattern {

namespace {

Error invalid(std::string_view what) {
  return make_error("invalid regular expression: " + std::string(what));
}
Error unsupported(std::string_view what) {
  return make_error("unsupported regular expression: " + std::string(what) +
                    " (the matcher runs in linear time)");
}

// Writes one code point so that it can only be read as itself. ASCII letters and digits go out
// unchanged; the rest become hex escapes, so "-" comes out as \x{2D} and no list of RE2's special
// characters is needed. The set used for a surrogate matches nothing but is still an item a
// quantifier can follow.
void append_literal(std::string& out, char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c >= 0xD800 && c <= 0xDFFF) {
    out += "[^\\x{0}-\\x{10FFFF}]";  // a lone surrogate never occurs in UTF-8 text
    return;
  }
  // The longest case needs 13 bytes: three to open, eight hex digits for a 32-bit value, the
  // closing brace and the terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
  out += buffer;
}

struct Flags {
  bool ignore_case = false;
  bool dot_all = false;
};

class Translator {
 public:
  // The caller's ignore_case seeds the bottom entry of the flag stack and shapes the sets, but no
  // "(?i)" is written for it. Literals are written without regard to case, so whoever compiles the
  // result must turn on case folding there as well.
  Translator(std::u32string_view source, bool ignore_case) : cursor_{source, 0} {
    flags_.push_back(Flags{ignore_case, false});
  }

  Result<TranslatedRegexp> run() {
    while (!cursor_.at_end()) {
      if (auto r = step(); !r) return r.error();
    }
    // The bottom entry belongs to the whole expression, so a second one means a "(" is still open.
    if (flags_.size() > 1) return invalid("unterminated group");
    return TranslatedRegexp{std::move(out_), captures_};
  }

 private:
  Result<void> step() {
    const char32_t c = cursor_.peek();
    switch (c) {
      case U'|':
        ++cursor_.pos;
        out_ += "|";
        quantifiable_ = false;
        return {};
      case U'(':
        return open_group();
      case U')':
        // Without this check a stray ")" would pop the bottom entry and leave flags() reading an
        // empty vector.
        if (flags_.size() == 1) return invalid("unmatched )");
        ++cursor_.pos;
        flags_.pop_back();
        out_ += ")";
        quantifiable_ = true;
        return {};
      case U'^':
      case U'$':
        ++cursor_.pos;
        out_.push_back(static_cast<char>(c));
        quantifiable_ = false;
        return {};
      case U'.':
        ++cursor_.pos;
        // RE2's own "." leaves out only "\n", while a page's also leaves out "\r", U+2028 and
        // U+2029, so the set is spelled out.
        out_ += flags().dot_all ? "(?s:.)" : emit_set(complement_of_line_terminators(), false);
        quantifiable_ = true;
        return {};
      case U'[': {
        auto set = parse_class(cursor_, flags().ignore_case);
        if (!set) return set.error();
        out_ += emit_set(*set, flags().ignore_case);
        quantifiable_ = true;
        return {};
      }
      case U'\\':
        ++cursor_.pos;
        return escape();
      case U'*':
      case U'+':
      case U'?':
      case U'{':
        return quantifier();
      case U']':
      case U'}':
        return invalid("lone " + encode_utf8(std::u32string(1, c)));
      default:
        ++cursor_.pos;
        append_literal(out_, c);
        quantifiable_ = true;
        return {};
    }
  }

  Result<void> open_group() {
    // The size includes the bottom entry, so 256 groups may be open at once and the 257th is
    // refused.
    if (flags_.size() > kMaxGroupDepth) return invalid("groups nested too deeply");
    ++cursor_.pos;
    Flags inner = flags();
    quantifiable_ = false;
    if (!cursor_.eat(U'?')) {
      ++captures_;
      out_ += "(";
    } else if (cursor_.eat(U':')) {
      out_ += "(?:";
    } else if (cursor_.peek() == U'=' || cursor_.peek() == U'!' ||
               (cursor_.peek() == U'<' && (cursor_.peek(1) == U'=' || cursor_.peek(1) == U'!'))) {
      return unsupported("lookahead and lookbehind");
    } else if (cursor_.eat(U'<')) {
      if (auto r = group_name(); !r) return r;
      ++captures_;
      out_ += "(";
    } else {
      auto r = modifiers(inner);
      if (!r) return r;
    }
    flags_.push_back(inner);
    return {};
  }

  // After "(?<": the name and its closing ">". The group captures by number like any other.
  Result<void> group_name() {
    bool first = true;
    while (!cursor_.at_end() && cursor_.peek() != U'>') {
      if (!is_valid_name_code_point(cursor_.peek(), first)) return invalid("bad group name");
      ++cursor_.pos;
      first = false;
    }
    if (first || !cursor_.eat(U'>')) return invalid("bad group name");
    return {};
  }

  // After "(?": flags to add, optionally "-" and flags to remove, then ":".
  Result<void> modifiers(Flags& inner) {
    std::u32string added;
    std::u32string removed;
    std::u32string* target = &added;
    while (!cursor_.at_end() && cursor_.peek() != U':') {
      const char32_t f = cursor_.peek();
      if (f == U'-' && target == &added) {
        target = &removed;
      } else if (f == U'i' || f == U'm' || f == U's') {
        if (added.find(f) != std::u32string::npos || removed.find(f) != std::u32string::npos) {
          return invalid("repeated flag in a modifier group");
        }
        target->push_back(f);
      } else {
        return invalid("unknown group type");
      }
      ++cursor_.pos;
    }
    if (!cursor_.eat(U':') || (added.empty() && removed.empty())) return invalid("bad modifiers");
    if (added.find(U'm') != std::u32string::npos || removed.find(U'm') != std::u32string::npos) {
      return unsupported("the m flag");
    }
    // "i" goes to RE2 as well as into inner, because literals rely on RE2 to fold case. "s" goes
    // only into inner, since step() expands each "." itself: "(?s:a.b)" becomes "(?:a(?s:.)b)".
    std::string re2_flags;
    for (char32_t f : added) {
      if (f == U'i') re2_flags += "i";
      if (f == U'i') inner.ignore_case = true;
      if (f == U's') inner.dot_all = true;
    }
    if (removed.find(U'i') != std::u32string::npos) {
      re2_flags += "-i";
      inner.ignore_case = false;
    }
    if (removed.find(U's') != std::u32string::npos) inner.dot_all = false;
    out_ += re2_flags.empty() ? "(?:" : "(?" + re2_flags + ":";
    return {};
  }

  // Runs after step() has consumed the backslash. \b and \B have no width, so they pass through
  // and can't be repeated.
  Result<void> escape() {
    const char32_t c = cursor_.peek();
    if (c == U'b' || c == U'B') {
      ++cursor_.pos;
      out_ += c == U'b' ? "\\b" : "\\B";
      quantifiable_ = false;
      return {};
    }
    if (c == U'k') return unsupported("backreferences");
    if (c >= U'1' && c <= U'9') return unsupported("backreferences");
    quantifiable_ = true;
    if (is_class_escape_letter(c)) {
      auto set = parse_class_escape(cursor_, flags().ignore_case);
      if (!set) return set.error();
      out_ += emit_set(*set, flags().ignore_case);
      return {};
    }
    auto cp = parse_character_escape(cursor_, false);
    if (!cp) return cp.error();
    append_literal(out_, *cp);
    return {};
  }

  Result<void> quantifier() {
    if (!quantifiable_) return invalid("nothing to repeat");
    const char32_t c = cursor_.peek();
    if (c == U'{') {
      auto r = braces();
      if (!r) return r;
    } else {
      ++cursor_.pos;
      out_.push_back(static_cast<char>(c));
    }
    if (cursor_.eat(U'?')) out_ += "?";
    // A second quantifier is refused, as in "a**". The "?" eaten just above is the exception: it
    // makes "a+?" lazy.
    quantifiable_ = false;
    return {};
  }

  // "{n}", "{n,}" or "{n,m}"; anything else is an error with the unicode flags.
  Result<void> braces() {
    ++cursor_.pos;
    uint64_t low = 0;
    uint64_t high = 0;
    // The lower count is required, so "{,3}" fails here. "{2,}" passes with range set and bounded
    // clear, and is written back without an upper count.
    if (!digits(low)) return invalid("lone {");
    bool bounded = true;
    bool range = false;
    if (cursor_.eat(U',')) {
      range = true;
      bounded = digits(high);
    }
    if (!cursor_.eat(U'}')) return invalid("lone {");
    if (range && bounded && high < low) return invalid("numbers out of order in {}");
    // RE2 refuses counts above 1000 with an error of its own.
    out_ += '{';
    out_ += std::to_string(low);
    if (range) out_ += ',';
    if (range && bounded) out_ += std::to_string(high);
    out_ += '}';
    return {};
  }

  bool digits(uint64_t& value) {
    size_t count = 0;
    value = 0;
    while (cursor_.peek() >= U'0' && cursor_.peek() <= U'9') {
      // Capped while reading so that a long run of digits can't overflow.
      value = std::min<uint64_t>(value * 10 + (cursor_.peek() - U'0'), 1'000'000'000);
      ++cursor_.pos;
      ++count;
    }
    return count > 0;
  }

  static icu::UnicodeSet complement_of_line_terminators() {
    icu::UnicodeSet set = line_terminators();
    set.complement();
    return set;
  }

  const Flags& flags() const { return flags_.back(); }

  RegexpCursor cursor_;
  std::vector<Flags> flags_;  // one per open group, outermost first
  std::string out_;
  size_t captures_ = 0;
  bool quantifiable_ = false;
};

}  // namespace

Result<TranslatedRegexp> translate_js_regexp(std::string_view source, bool ignore_case) {
  // Held in a local because Translator is given only a view, which has to stay valid until run()
  // returns.
  const std::u32string text = decode_utf8(source);
  return Translator(text, ignore_case).run();
}

}  // namespace quillmar::url_pattern
