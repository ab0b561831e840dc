/*
 * Evaluates the character classes and escapes of a JavaScript regular expression into a single ICU
 * code point set and writes that set in RE2 syntax. The parsers share a RegexpCursor and advance
 * it past what they accept. parse_class keeps a stack of open brackets and feeds characters,
 * ranges, escapes and nested classes to add_operand, which combines them. Case variants are added
 * to each operand before sets are combined or complemented, so emit_set can turn RE2's own folding
 * off. Syntax that cannot be expressed as a set of single code points is refused with an error.
 */
#include "support/url_pattern_js_class.h"

#include <unicode/unistr.h>
#include <unicode/uset.h>

#include <cstdio>
#include <vector>

namespace quillmar::url_pattern {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

Error invalid(std::string_view what) {
  return make_error("invalid regular expression: " + std::string(what));
}

bool is_hex(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
uint32_t hex_value(char32_t c) {
  if (c <= U'9') return c - U'0';
  // Expects a hex digit. Setting bit 0x20 lowers the letter, so "F" (0x46) becomes "f" (0x66) and
  // gives 15.
  return (c | 0x20) - U'a' + 10;
}
bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool in(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}

// Reads exactly `count` hex digits.
bool read_hex(RegexpCursor& cursor, size_t count, uint32_t& value) {
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    // Past the end peek() returns a value that is no digit, so short input fails here. The cursor
    // moves only once all the digits are read.
    if (!is_hex(cursor.peek(i))) return false;
    value = value * 16 + hex_value(cursor.peek(i));
  }
  cursor.pos += count;
  return true;
}

Result<char32_t> parse_unicode_escape(RegexpCursor& cursor) {
  uint32_t value = 0;
  if (cursor.eat(U'{')) {
    size_t digits = 0;
    while (is_hex(cursor.peek())) {
      value = value * 16 + hex_value(cursor.peek());
      // Checked after each digit, so value is at most 0x10FFFF before the next multiplication and
      // cannot overflow 32 bits, however many digits follow.
      if (value > kMaxCodePoint) return invalid("\\u{...} beyond U+10FFFF");
      ++cursor.pos;
      ++digits;
    }
    if (digits == 0 || !cursor.eat(U'}')) return invalid("malformed \\u{...} escape");
    return static_cast<char32_t>(value);
  }
  if (!read_hex(cursor, 4, value)) return invalid("malformed \\u escape");
  // A surrogate pair written as two escapes is one code point.
  if (value >= 0xD800 && value <= 0xDBFF && cursor.peek() == U'\\' && cursor.peek(1) == U'u') {
    // Works on a copy, so that if the second escape is no low surrogate the cursor still stands
    // right after the first one.
    RegexpCursor ahead = cursor;
    ahead.pos += 2;
    uint32_t low = 0;
    if (read_hex(ahead, 4, low) && low >= 0xDC00 && low <= 0xDFFF) {
      cursor = ahead;
      return static_cast<char32_t>(0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00));
    }
  }
  // A lone surrogate is returned as it is; emit_set drops it later.
  return static_cast<char32_t>(value);
}

icu::UnicodeSet closed_over_case(icu::UnicodeSet set, bool ignore_case) {
  if (ignore_case) {
    set.closeOver(USET_CASE_INSENSITIVE);
    // Closing over case can add strings, such as "ss" for U+00DF, and a class matches one code
    // point at a time.
    set.removeAllStrings();
  }
  return set;
}

// Spelled out because the JavaScript set differs from Unicode's White_Space: it has U+FEFF and
// lacks U+0085.
icu::UnicodeSet whitespace() {
  icu::UnicodeSet set;
  for (char32_t c :
       std::u32string_view(U"\t\n\v\f\r \u00A0\u1680\u2028\u2029\u202F\u205F\u3000\uFEFF")) {
    set.add(static_cast<UChar32>(c));
  }
  set.add(0x2000, 0x200A);
  return set;
}

icu::UnicodeSet word_characters() {
  icu::UnicodeSet set;
  set.add(U'a', U'z');
  set.add(U'A', U'Z');
  set.add(U'0', U'9');
  set.add(U'_');
  return set;
}

bool is_name_char(char32_t c) {
  return is_ascii_letter(c) || (c >= U'0' && c <= U'9') || c == U'_';
}

Result<icu::UnicodeSet> property_set(const std::string& name, const std::string& value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set;
  const auto u = [](const std::string& s) { return icu::UnicodeString::fromUTF8(s); };
  if (!value.empty()) {
    std::string property;
    if (name == "General_Category" || name == "gc")
      property = "gc";
    else if (name == "Script" || name == "sc")
      property = "sc";
    else if (name == "Script_Extensions" || name == "scx")
      property = "scx";
    else
      return invalid("unknown property \"" + name + "\"");
    set.applyPropertyAlias(u(property), u(value), status);
  } else {
    // A name alone may be a general category, like "Lu", or a binary property, like "Alphabetic",
    // so both are tried in that order.
    set.applyPropertyAlias(u("gc"), u(name), status);
    if (U_FAILURE(status)) {
      // ICU calls do nothing when handed a failed status, so it must be cleared before the second
      // try.
      status = U_ZERO_ERROR;
      set.applyPropertyAlias(u(name), u(""), status);
    }
  }
  if (U_FAILURE(status)) return invalid("unknown property \"" + name + "\"");
  if (set.hasStrings()) return invalid("properties of strings are not supported");
  return set;
}

// After "\p" or "\P": "{Name}" or "{Name=Value}".
Result<icu::UnicodeSet> parse_property(RegexpCursor& cursor) {
  if (!cursor.eat(U'{')) return invalid("\\p needs {...}");
  std::string name;
  std::string value;
  std::string* target = &name;
  while (!cursor.at_end() && cursor.peek() != U'}') {
    const char32_t c = cursor.peek();
    // Only the first "=" switches to the value. A second one is no name character and is refused
    // below.
    if (c == U'=' && target == &name) {
      target = &value;
    } else if (is_name_char(c)) {
      target->push_back(static_cast<char>(c));
    } else {
      return invalid("malformed property escape");
    }
    ++cursor.pos;
  }
  if (!cursor.eat(U'}') || name.empty() || (target == &value && value.empty())) {
    return invalid("malformed property escape");
  }
  return property_set(name, value);
}

Result<char32_t> parse_class_set_character(RegexpCursor& cursor) {
  if (cursor.at_end()) return invalid("unterminated character class");
  const char32_t c = cursor.peek();
  if (c == U'\\') {
    ++cursor.pos;
    return parse_character_escape(cursor, true);
  }
  // A bare "-" is refused too, so "[a-]" and "[-a]" are errors and need "\-".
  if (in(U"()[]{}/-|", c)) return invalid("a class needs this character escaped");
  if (in(U"&!#$%*+,.:;<=>?@^`~", c) && cursor.peek(1) == c) {
    return invalid("doubled punctuation is reserved in a class");
  }
  ++cursor.pos;
  return c;
}

// After "\q": "{a|bc}". Only single code points can join a set that RE2 runs as a class.
Result<icu::UnicodeSet> parse_string_disjunction(RegexpCursor& cursor) {
  if (!cursor.eat(U'{')) return invalid("\\q needs {...}");
  icu::UnicodeSet set;
  size_t length = 0;
  while (true) {
    if (cursor.at_end()) return invalid("unterminated \\q{...}");
    if (cursor.peek() == U'|' || cursor.peek() == U'}') {
      // Each alternative must be exactly one code point. In "{a|bc}" the "a" passes, then length
      // is 2 at "}" and the class is refused; an empty alternative fails with 0.
      if (length != 1) return invalid("strings in a class are not supported");
      length = 0;
      if (cursor.peek() == U'}') break;
      ++cursor.pos;
      continue;
    }
    auto c = parse_class_set_character(cursor);
    if (!c) return c.error();
    set.add(static_cast<UChar32>(*c));
    ++length;
  }
  ++cursor.pos;
  return set;
}

enum class SetOp { None, Union, Intersection, Subtraction };

// State of one open bracket. An operator is accepted only if the operands so far fit it, so op,
// operands and has_range record what has been seen.
struct ClassFrame {
  icu::UnicodeSet set;
  bool negated = false;
  SetOp op = SetOp::None;
  size_t operands = 0;
  bool has_range = false;
  bool needs_operand = false;  // just after "&&" or "--"
};

void add_operand(ClassFrame& frame, const icu::UnicodeSet& operand) {
  // The first operand is taken whole whatever the operator, as there is nothing yet to combine it
  // with.
  if (frame.operands == 0) {
    frame.set = operand;
  } else if (frame.op == SetOp::Intersection) {
    frame.set.retainAll(operand);
  } else if (frame.op == SetOp::Subtraction) {
    frame.set.removeAll(operand);
  } else {
    // Recorded from the second operand on, which makes parse_class refuse "[ab&&c]" as a mix of
    // union and intersection.
    frame.op = SetOp::Union;
    frame.set.addAll(operand);
  }
  ++frame.operands;
  frame.needs_operand = false;
}

}  // namespace

Result<char32_t> parse_character_escape(RegexpCursor& cursor, bool in_class) {
  if (cursor.at_end()) return invalid("\\ at end of pattern");
  const char32_t c = cursor.peek();
  ++cursor.pos;
  switch (c) {
    case U'f':
      return char32_t{0x0C};
    case U'n':
      return char32_t{0x0A};
    case U'r':
      return char32_t{0x0D};
    case U't':
      return char32_t{0x09};
    case U'v':
      return char32_t{0x0B};
    case U'c':
      if (!is_ascii_letter(cursor.peek())) return invalid("\\c needs a letter");
      // Upper and lower case give the same control code: "J" is 74 and "j" is 106, and both leave
      // 10, a line feed.
      return static_cast<char32_t>(cursor.text[cursor.pos++] % 32);
    case U'0':
      // "\0" is NUL only when no digit follows, so "\01" is an error and not NUL followed by "1".
      if (cursor.peek() >= U'0' && cursor.peek() <= U'9') return invalid("octal escape");
      return char32_t{0};
    case U'x': {
      uint32_t value = 0;
      if (!read_hex(cursor, 2, value)) return invalid("malformed \\x escape");
      return static_cast<char32_t>(value);
    }
    case U'u':
      return parse_unicode_escape(cursor);
    default:
      break;
  }
  if (in(U"^$\\.*+?()[]{}|/", c)) return c;
  if (in_class && c == U'b') return char32_t{0x08};
  if (in_class && in(U"&-!#%,:;<=>@`~", c)) return c;
  if (c >= U'1' && c <= U'9') return invalid("backreferences are not supported");
  return invalid("unknown escape");
}

bool is_class_escape_letter(char32_t c) {
  return in(U"dDsSwWpP", c);
}

Result<icu::UnicodeSet> parse_class_escape(RegexpCursor& cursor, bool ignore_case) {
  const char32_t letter = cursor.peek();
  ++cursor.pos;
  icu::UnicodeSet set;
  // Folds "D" onto "d", so both cases share a branch; the capital is handled by the complement at
  // the end.
  switch (letter | 0x20) {
    case U'd':
      set.add(U'0', U'9');
      break;
    case U's':
      set = whitespace();
      break;
    case U'w':
      set = word_characters();
      break;
    default: {
      auto property = parse_property(cursor);
      if (!property) return property.error();
      set = std::move(*property);
    }
  }
  // The order matters. Ignoring case, \w also gains U+017F, a variant of "s". Complementing first
  // would leave U+017F in \W, and closing that over case would bring "s" back in.
  set = closed_over_case(std::move(set), ignore_case);
  if (letter >= U'A' && letter <= U'Z') set.complement();
  return set;
}

// Walks nested classes with its own stack instead of recursion, so nesting uses no call stack. An
// empty "[]" gives the empty set and "[^]" gives all code points.
Result<icu::UnicodeSet> parse_class(RegexpCursor& cursor, bool ignore_case) {
  std::vector<ClassFrame> stack;
  ++cursor.pos;  // "["
  stack.push_back(ClassFrame{});
  stack.back().negated = cursor.eat(U'^');
  while (true) {
    if (cursor.at_end()) return invalid("unterminated character class");
    // Fetched anew on each pass, because pushing or popping a frame invalidates the reference.
    ClassFrame& frame = stack.back();
    const char32_t c = cursor.peek();
    if (c == U']') {
      if (frame.needs_operand) return invalid("set operation without a right operand");
      ++cursor.pos;
      // Moved out before pop_back destroys the frame.
      icu::UnicodeSet result = std::move(frame.set);
      if (frame.negated) result.complement();
      stack.pop_back();
      if (stack.empty()) return result;
      // To the enclosing class a finished nested class is a single operand, already closed over
      // case.
      add_operand(stack.back(), result);
      continue;
    }
    if ((c == U'&' || c == U'-') && cursor.peek(1) == c) {
      const SetOp op = c == U'&' ? SetOp::Intersection : SetOp::Subtraction;
      // Refuses an operator with nothing on its left, two in a row, a bare range as in "[a-z&&b]",
      // a change of operator, and "&&&". Repeating the same one, as in "[a&&b&&c]", is fine and
      // works from left to right.
      if (frame.operands == 0 || frame.needs_operand || frame.has_range ||
          (frame.op != SetOp::None && frame.op != op) || (c == U'&' && cursor.peek(2) == U'&')) {
        return invalid("malformed set operation");
      }
      frame.op = op;
      frame.needs_operand = true;
      cursor.pos += 2;
      continue;
    }
    const bool in_operation = frame.op == SetOp::Intersection || frame.op == SetOp::Subtraction;
    // After an operator exactly one operand may follow, so "[a&&bc]" fails at "c".
    if (in_operation && !frame.needs_operand) return invalid("mixed set operations need brackets");
    if (c == U'[') {
      // The outermost class counts as well, so at most kMaxClassDepth brackets are open at once.
      if (stack.size() >= kMaxClassDepth) return invalid("classes nested too deeply");
      ++cursor.pos;
      stack.push_back(ClassFrame{});
      stack.back().negated = cursor.eat(U'^');
      continue;
    }
    if (c == U'\\' && is_class_escape_letter(cursor.peek(1))) {
      ++cursor.pos;
      auto set = parse_class_escape(cursor, ignore_case);
      if (!set) return set.error();
      add_operand(frame, *set);
      continue;
    }
    if (c == U'\\' && cursor.peek(1) == U'q') {
      cursor.pos += 2;
      auto set = parse_string_disjunction(cursor);
      if (!set) return set.error();
      add_operand(frame, closed_over_case(std::move(*set), ignore_case));
      continue;
    }
    auto low = parse_class_set_character(cursor);
    if (!low) return low.error();
    icu::UnicodeSet operand(static_cast<UChar32>(*low), static_cast<UChar32>(*low));
    // A doubled "-" is left for the next pass, which reads it as subtraction: "a-c" is a range,
    // "a--c" is not.
    if (cursor.peek() == U'-' && cursor.peek(1) != U'-') {
      if (in_operation) return invalid("ranges need brackets inside set operations");
      ++cursor.pos;
      auto high = parse_class_set_character(cursor);
      if (!high) return high.error();
      if (*high < *low) return invalid("range out of order");
      operand = icu::UnicodeSet(static_cast<UChar32>(*low), static_cast<UChar32>(*high));
      frame.has_range = true;
    }
    // Closing each operand before combining lets "[\w--k]" remove "K" along with "k" when case is
    // ignored.
    add_operand(frame, closed_over_case(std::move(operand), ignore_case));
  }
}

icu::UnicodeSet line_terminators() {
  icu::UnicodeSet set;
  set.add(0x0A);
  set.add(0x0D);
  set.add(0x2028, 0x2029);
  return set;
}

std::string emit_set(const icu::UnicodeSet& input, bool ignore_case) {
  icu::UnicodeSet set = input;
  set.removeAllStrings();
  set.remove(0xD800, 0xDFFF);  // no UTF-8 text holds surrogates
  // RE2 has no empty bracket class, so a set without members is written as the negation of all
  // code points, which matches nothing.
  if (set.isEmpty()) return "[^\\x{0}-\\x{10FFFF}]";
  // Turns folding off just for this group, leaving the rest of the expression case-insensitive.
  std::string out = ignore_case ? "(?-i:[" : "[";
  // The longest range, \x{10FFFF}-\x{10FFFF}, takes 21 characters and a terminator.
  char buffer[32];
  // ICU keeps ranges sorted and disjoint. For "[^a]" they are 0-60, 62-D7FF and E000-10FFFF in
  // hex, the gap being the removed surrogates.
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    const auto start = static_cast<unsigned>(set.getRangeStart(i));
    const auto end = static_cast<unsigned>(set.getRangeEnd(i));
    if (start == end)
      std::snprintf(buffer, sizeof buffer, "\\x{%X}", start);
    else
      std::snprintf(buffer, sizeof buffer, "\\x{%X}-\\x{%X}", start, end);
    out += buffer;
  }
  out += ignore_case ? "])" : "]";
  return out;
}

}  // namespace quillmar::url_pattern
