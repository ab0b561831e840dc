/*
 * Turns URL text into a Url with the URL Standard's basic parser and writes a Url back out as text
 * or as single parts. basic_url_parse drops the characters a browser ignores, then runs a Parser
 * that reads a byte, calls the handler of the current state and moves on. Handlers fill the
 * caller's Url directly, gather text in buffer_, and step pointer_ back when the next state has to
 * read the same byte. Given an override state, the machine starts midway and changes part of an
 * existing Url. A failed parse can leave that Url partly changed.
 */
#include "support/url.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>

#include "support/percent_encoding.h"
#include "support/url_host.h"
#include "support/utf8.h"

namespace quillmar {
namespace {

// Lies outside the 0 to 255 that c_ takes for real bytes, so a NUL byte in the input is not
// mistaken for the end.
constexpr int kEof = -1;

bool is_ascii_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}

struct SpecialScheme {
  std::string_view name;
  std::optional<uint16_t> default_port;
};

constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* s = find_special(scheme);
  return s ? s->default_port : std::nullopt;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The encoded dot is compared as text in either case, because "%" is not in the Path set and so
// path() leaves "%2e" in the buffer as it was written.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || iequals(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

bool is_c0_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Removes what a browser ignores in any URL text: tabs and newlines anywhere and, for a fresh
// parse, C0 controls and spaces at either end. Invalid UTF-8 becomes U+FFFD first, as it would
// in the page's string.
std::string_view preprocess(std::string_view raw, bool trim, std::string& storage) {
  // The result is a view into raw or into storage, so both have to outlive it.
  std::string_view view = raw;
  if (!is_valid_utf8(raw)) {
    storage = to_valid_utf8(raw);
    view = storage;
  }
  if (trim) {
    while (!view.empty() && is_c0_or_space(view.front())) view.remove_prefix(1);
    while (!view.empty() && is_c0_or_space(view.back())) view.remove_suffix(1);
  }
  auto is_tab_or_newline = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  size_t i = 0;
  while (i < view.size() && !is_tab_or_newline(view[i])) ++i;
  if (i == view.size()) return view;  // the common case: parse the caller's text in place
  // view may already point into storage after the UTF-8 repair, so the cleaned text is built in
  // its own string and replaces storage only after the last read from view.
  std::string cleaned;
  cleaned.reserve(view.size());
  size_t run = 0;  // start of the bytes not yet copied
  for (; i < view.size(); ++i) {
    if (!is_tab_or_newline(view[i])) continue;
    cleaned.append(view.substr(run, i - run));
    run = i + 1;
  }
  cleaned.append(view.substr(run));
  storage = std::move(cleaned);
  return storage;
}

// The basic URL parser's state machine, one byte at a time: every code point that matters to it
// is ASCII, and the bytes of other code points are copied or percent-encoded unchanged.
class Parser {
 public:
  Parser(std::string_view input, const Url* base, Url& url,
         std::optional<Url::State> state_override)
      : input_(input),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(Url::State::SchemeStart)) {}

  // The end of the input is a step of its own, with c_ set to kEof, so that handlers can store
  // what is still in buffer_. A handler that steps back at the end leaves pointer_ below size,
  // which gives the next state a turn at kEof too; parsing stops once a step at the end does not
  // step back.
  bool run() {
    const auto size = static_cast<std::ptrdiff_t>(input_.size());
    for (;;) {
      c_ = pointer_ < size ? static_cast<unsigned char>(input_[static_cast<size_t>(pointer_)])
                           : kEof;
      const Step step = step_once();
      if (step == Step::Failure) return false;
      if (step == Step::Return) return true;
      if (pointer_ >= size) return true;
      ++pointer_;
    }
  }

 private:
  enum class Step { Continue, Return, Failure };
  using State = Url::State;

  Step step_once() {
    switch (state_) {
      case State::SchemeStart:
        return scheme_start();
      case State::Scheme:
        return scheme();
      case State::NoScheme:
        return no_scheme();
      case State::SpecialRelativeOrAuthority:
        return special_relative_or_authority();
      case State::PathOrAuthority:
        return path_or_authority();
      case State::Relative:
        return relative();
      case State::RelativeSlash:
        return relative_slash();
      case State::SpecialAuthoritySlashes:
        return special_authority_slashes();
      case State::SpecialAuthorityIgnoreSlashes:
        return special_authority_ignore_slashes();
      case State::Authority:
        return authority();
      case State::Host:
      case State::Hostname:
        return host();
      case State::Port:
        return port();
      case State::File:
        return file();
      case State::FileSlash:
        return file_slash();
      case State::FileHost:
        return file_host();
      case State::PathStart:
        return path_start();
      case State::Path:
        return path();
      case State::OpaquePath:
        return opaque_path();
      case State::Query:
        return query();
      case State::Fragment:
        return fragment();
    }
    return Step::Failure;
  }

  // The input after the current code point.
  std::string_view remaining() const {
    const auto next = static_cast<size_t>(pointer_ + 1);
    return next < input_.size() ? input_.substr(next) : std::string_view();
  }
  // The input from the current code point on.
  std::string_view from_pointer() const {
    const auto here = static_cast<size_t>(pointer_);
    return here < input_.size() ? input_.substr(here) : std::string_view();
  }

  bool special() const { return url_.is_special(); }
  bool is_slash_or_special_backslash() const { return c_ == '/' || (special() && c_ == '\\'); }
  bool ends_authority() const {
    return c_ == kEof || c_ == '/' || c_ == '?' || c_ == '#' || (special() && c_ == '\\');
  }
  bool includes_credentials() const { return !url_.username.empty() || !url_.password.empty(); }

  // Removes the last segment, except that a file URL keeps a lone drive letter: with the path at
  // "C:", a ".." leaves "C:" in place. An empty path stays empty.
  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 &&
        is_normalized_windows_drive_letter(url_.path[0])) {
      return;
    }
    if (!url_.path.empty()) url_.path.pop_back();
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  Step scheme_start() {
    if (is_ascii_alpha(c_)) {
      buffer_ += to_lower(static_cast<char>(c_));
      state_ = State::Scheme;
    } else if (!override_) {
      state_ = State::NoScheme;
      --pointer_;
    } else {
      return Step::Failure;
    }
    return Step::Continue;
  }

  Step scheme() {
    if (is_ascii_alpha(c_) || is_ascii_digit(c_) || c_ == '+' || c_ == '-' || c_ == '.') {
      buffer_ += to_lower(static_cast<char>(c_));
      return Step::Continue;
    }
    if (c_ == ':') {
      if (override_) {
        // These three refusals return success and leave url_ untouched: a change between special
        // and other schemes, a change to file while there are credentials or a port, and any
        // change to a file URL with an empty host.
        const bool buffer_special = find_special(buffer_) != nullptr;
        if (special() != buffer_special) return Step::Return;
        if ((includes_credentials() || url_.port) && buffer_ == "file") return Step::Return;
        if (url_.scheme == "file" && url_.host && url_.host->empty()) return Step::Return;
      }
      url_.scheme = buffer_;
      if (override_) {
        // A port kept under the old scheme may be the new one's default: port 443 on an http URL
        // is dropped when the scheme becomes https.
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return Step::Return;
      }
      buffer_.clear();
      if (url_.scheme == "file") {
        state_ = State::File;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
        state_ = State::SpecialRelativeOrAuthority;
      } else if (special()) {
        state_ = State::SpecialAuthoritySlashes;
      } else if (!remaining().empty() && remaining().front() == '/') {
        // The extra step takes the first slash, so path_or_authority() sees the byte after it: a
        // second slash starts an authority, anything else a path.
        state_ = State::PathOrAuthority;
        ++pointer_;
      } else {
        // An opaque path is kept as one string in path[0] and is not split into segments, so
        // "mailto:a/b" holds the single entry "a/b".
        url_.has_opaque_path = true;
        url_.path.assign(1, std::string());
        state_ = State::OpaquePath;
      }
      return Step::Continue;
    }
    if (!override_) {
      buffer_.clear();
      state_ = State::NoScheme;
      // No colon ended the scheme, as in "img/a.png", so the whole input is read again as a
      // relative reference; run() turns -1 into 0.
      pointer_ = -1;
      return Step::Continue;
    }
    return Step::Failure;
  }

  Step no_scheme() {
    // A base with an opaque path has no segments to resolve against, so only a fragment can be
    // applied to it: "#x" works with a base of "mailto:a", while "x" fails.
    if (base_ == nullptr || (base_->has_opaque_path && c_ != '#')) return Step::Failure;
    if (base_->has_opaque_path && c_ == '#') {
      url_.scheme = base_->scheme;
      url_.has_opaque_path = true;
      url_.path = base_->path;
      url_.query = base_->query;
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (base_->scheme != "file") {
      state_ = State::Relative;
      --pointer_;
    } else {
      state_ = State::File;
      --pointer_;
    }
    return Step::Continue;
  }

  // Sharing the base's scheme does not make a URL absolute: with an https base, "https:a" resolves
  // as the relative reference "a", while two slashes after the colon start a new authority.
  Step special_relative_or_authority() {
    if (c_ == '/' && !remaining().empty() && remaining().front() == '/') {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::Relative;
      --pointer_;
    }
    return Step::Continue;
  }

  Step path_or_authority() {
    if (c_ == '/') {
      state_ = State::Authority;
    } else {
      state_ = State::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step relative() {
    if (base_ == nullptr) return Step::Failure;  // reachable only through a misused override
    url_.scheme = base_->scheme;
    if (is_slash_or_special_backslash()) {
      state_ = State::RelativeSlash;
      return Step::Continue;
    }
    // Everything up to the query comes from the base, and the next byte decides what is given up:
    // nothing for "#" or at the end of the input, the query for "?", and otherwise the query and
    // the last segment, so "c" against the path "/a/b" gives "/a/c". The base's fragment is not
    // taken over.
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c_ == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c_ == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c_ != kEof) {
      url_.query.reset();
      shorten_path();
      state_ = State::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step relative_slash() {
    if (base_ == nullptr) return Step::Failure;
    if (special() && (c_ == '/' || c_ == '\\')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c_ == '/') {
      state_ = State::Authority;
    } else {
      copy_authority_from_base();
      state_ = State::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step special_authority_slashes() {
    if (c_ == '/' && !remaining().empty() && remaining().front() == '/') {
      ++pointer_;
    } else {
      --pointer_;
    }
    state_ = State::SpecialAuthorityIgnoreSlashes;
    return Step::Continue;
  }

  Step special_authority_ignore_slashes() {
    if (c_ != '/' && c_ != '\\') {
      state_ = State::Authority;
      --pointer_;
    }
    return Step::Continue;
  }

  Step authority() {
    if (c_ == '@') {
      // An "@" read earlier was not the last one, so it belongs to the userinfo and goes back in
      // encoded: "a@b@h" gives the username "a%40b". The "%" is not in the Userinfo set, so it is
      // not encoded a second time.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      // Everything before the last "@" is userinfo; the first ":" in it splits the password off.
      std::string_view rest = buffer_;
      // The flag outlasts one pass, so once a colon has been seen, later pieces go to the password
      // alone: "u:p@q@h" gives the password "p%40q".
      if (!password_token_seen_) {
        const size_t colon = rest.find(':');
        percent_encode_append(url_.username, rest.substr(0, colon), PercentEncodeSet::Userinfo);
        if (colon != std::string_view::npos) {
          password_token_seen_ = true;
          rest = rest.substr(colon + 1);
        } else {
          rest = {};
        }
      }
      percent_encode_append(url_.password, rest, PercentEncodeSet::Userinfo);
      buffer_.clear();
    } else if (ends_authority()) {
      if (at_sign_seen_ && buffer_.empty()) return Step::Failure;
      // The text since the last "@" is the host and port, so go back to its first byte, and one
      // further for the increment in run(). If "h:8" starts at index 7 and the slash is at 10,
      // pointer_ becomes 10 - 4 = 6, and host() starts at 7.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
    } else {
      const bool is_special = special();
      buffer_ += take_run([is_special](int b) {
        return b == '@' || b == '/' || b == '?' || b == '#' || (is_special && b == '\\');
      });
    }
    return Step::Continue;
  }

  Step host() {
    if (override_ && url_.scheme == "file") {
      --pointer_;
      state_ = State::FileHost;
      return Step::Continue;
    }
    // Inside brackets a colon is part of an IPv6 address, so in "[::1]:80" only the last one
    // starts the port.
    if (c_ == ':' && !inside_brackets_) {
      if (buffer_.empty()) return Step::Failure;
      if (override_ == State::Hostname) return Step::Failure;
      std::optional<std::string> parsed = parse_host(buffer_, !special());
      if (!parsed) return Step::Failure;
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::Port;
      return Step::Continue;
    }
    if (ends_authority()) {
      --pointer_;
      if (special() && buffer_.empty()) return Step::Failure;
      if (override_ && buffer_.empty() && (includes_credentials() || url_.port)) {
        return Step::Failure;
      }
      std::optional<std::string> parsed = parse_host(buffer_, !special());
      if (!parsed) return Step::Failure;
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::PathStart;
      if (override_) return Step::Return;
      return Step::Continue;
    }
    if (c_ == '[') inside_brackets_ = true;
    if (c_ == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c_);
    // The current byte is taken before the run because it may be a bracket, or a colon inside
    // brackets, at which the run would stop; pointer_ moves past it so that the run begins with
    // the next byte.
    ++pointer_;
    const bool is_special = special();
    buffer_ += take_run([is_special](int b) {
      return b == ':' || b == '[' || b == ']' || b == '/' || b == '?' || b == '#' ||
             (is_special && b == '\\');
    });
    return Step::Continue;
  }

  Step port() {
    if (is_ascii_digit(c_)) {
      buffer_ += static_cast<char>(c_);
      return Step::Continue;
    }
    // Under an override any byte that is not a digit ends the port, so "8080abc" sets 8080, while
    // input with no leading digit fails.
    if (ends_authority() || override_) {
      if (!buffer_.empty()) {
        uint32_t value = 0;
        for (char d : buffer_) {
          value = value * 10 + static_cast<uint32_t>(d - '0');
          // Checking after every digit keeps value small: it is at most 65535 before the next
          // step, so the largest intermediate result is 655359 and a long run of digits cannot
          // wrap around.
          if (value > 65535) return Step::Failure;
        }
        const auto number = static_cast<uint16_t>(value);
        if (default_port(url_.scheme) == number) {
          url_.port.reset();
        } else {
          url_.port = number;
        }
        buffer_.clear();
        if (override_) return Step::Return;
      }
      if (override_) return Step::Failure;
      state_ = State::PathStart;
      --pointer_;
      return Step::Continue;
    }
    return Step::Failure;
  }

  Step file() {
    url_.scheme = "file";
    // An empty host, unlike a missing one, makes href() write the two slashes after "file:".
    url_.host = std::string();
    if (c_ == '/' || c_ == '\\') {
      state_ = State::FileSlash;
    } else if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c_ == '?') {
        url_.query.emplace();
        state_ = State::Query;
      } else if (c_ == '#') {
        url_.fragment.emplace();
        state_ = State::Fragment;
      } else if (c_ != kEof) {
        url_.query.reset();
        // A reference that brings its own drive letter, such as "C|/x", does not build on the
        // base's folder, so the copied path is cleared rather than shortened.
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path();
        } else {
          url_.path.clear();
        }
        state_ = State::Path;
        --pointer_;
      }
    } else {
      state_ = State::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step file_slash() {
    if (c_ == '/' || c_ == '\\') {
      state_ = State::FileHost;
      return Step::Continue;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      // A path that starts at the root stays on the base's drive: "/x" against the path "/C:/a"
      // gives "/C:/x".
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::Path;
    --pointer_;
    return Step::Continue;
  }

  Step file_host() {
    if (c_ == kEof || c_ == '/' || c_ == '\\' || c_ == '?' || c_ == '#') {
      --pointer_;
      if (!override_ && is_windows_drive_letter(buffer_)) {
        // A drive letter is a path segment, not a host; the buffer carries it to the path state.
        state_ = State::Path;
      } else if (buffer_.empty()) {
        url_.host = std::string();
        if (override_) return Step::Return;
        state_ = State::PathStart;
      } else {
        std::optional<std::string> parsed = parse_host(buffer_, !special());
        if (!parsed) return Step::Failure;
        if (*parsed == "localhost") parsed->clear();
        url_.host = std::move(*parsed);
        if (override_) return Step::Return;
        buffer_.clear();
        state_ = State::PathStart;
      }
      return Step::Continue;
    }
    buffer_ += static_cast<char>(c_);
    return Step::Continue;
  }

  Step path_start() {
    if (special()) {
      state_ = State::Path;
      // A special URL gets at least one segment: at the end of the input path() still runs and
      // stores an empty one, so a bare host ends up with the path "/". A slash is not read again,
      // since it would add an empty segment in front.
      if (c_ != '/' && c_ != '\\') --pointer_;
    } else if (!override_ && c_ == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (!override_ && c_ == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c_ != kEof) {
      state_ = State::Path;
      if (c_ != '/') --pointer_;
    } else if (override_ && !url_.host) {
      url_.path.emplace_back();
    }
    return Step::Continue;
  }

  Step path() {
    const bool slash = is_slash_or_special_backslash();
    if (c_ == kEof || slash || (!override_ && (c_ == '?' || c_ == '#'))) {
      // Dot segments at the very end add an empty segment so that the trailing slash is kept: both
      // "/a/b/.." and "/a/." give "/a/". When a slash follows, the next segment supplies it.
      if (is_double_dot_segment(buffer_)) {
        shorten_path();
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_) && !slash) {
        url_.path.emplace_back();
      } else if (!is_single_dot_segment(buffer_)) {
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
          buffer_[1] = ':';
        }
        url_.path.push_back(std::move(buffer_));
      }
      buffer_.clear();
      if (c_ == '?') {
        url_.query.emplace();
        state_ = State::Query;
      } else if (c_ == '#') {
        url_.fragment.emplace();
        state_ = State::Fragment;
      }
      return Step::Continue;
    }
    const bool is_special = special();
    // Under an override "?" and "#" do not end the path but belong to it, and the Path set then
    // encodes them: "a?b" becomes "a%3Fb".
    const bool stop_at_query = !override_;
    percent_encode_append(buffer_, take_run([is_special, stop_at_query](int b) {
                            return b == '/' || (is_special && b == '\\') ||
                                   (stop_at_query && (b == '?' || b == '#'));
                          }),
                          PercentEncodeSet::Path);
    return Step::Continue;
  }

  Step opaque_path() {
    std::string& out = url_.path.empty() ? url_.path.emplace_back() : url_.path.front();
    if (c_ == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c_ == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c_ == ' ') {
      // A space right before the query or fragment is encoded so that it survives when those
      // are removed later.
      const std::string_view rest = remaining();
      out += (!rest.empty() && (rest.front() == '?' || rest.front() == '#')) ? "%20" : " ";
    } else if (c_ != kEof) {
      percent_encode_append(out, take_run([](int b) { return b == '?' || b == '#' || b == ' '; }),
                            PercentEncodeSet::C0Control);
    }
    return Step::Continue;
  }

  Step query() {
    // Each byte is encoded on its own, so the query is encoded as it is read rather than
    // buffered up to its end.
    if (!url_.query) url_.query.emplace();
    if (!override_ && c_ == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c_ != kEof) {
      const bool stop_at_fragment = !override_;
      // The two sets differ only in the apostrophe: "a'b" becomes "a%27b" for a special scheme and
      // stays as it is for others.
      const PercentEncodeSet set =
          special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
      percent_encode_append(
          *url_.query, take_run([stop_at_fragment](int b) { return stop_at_fragment && b == '#'; }),
          set);
    }
    return Step::Continue;
  }

  Step fragment() {
    if (c_ != kEof) {
      if (!url_.fragment) url_.fragment.emplace();
      percent_encode_append(*url_.fragment, take_run([](int) { return false; }),
                            PercentEncodeSet::Fragment);
    }
    return Step::Continue;
  }

  // The run of bytes from the current one up to (not including) the first for which `stop` is
  // true, or to the end. States that copy or encode many ordinary bytes take the whole run at
  // once and leave the pointer on its last byte, exactly as if they had taken it byte by byte.
  template <class Stop>
  std::string_view take_run(Stop stop) {
    const std::string_view rest = from_pointer();
    size_t n = 0;
    while (n < rest.size() && !stop(static_cast<unsigned char>(rest[n]))) ++n;
    // The length of the run less one, since run() adds one more. An empty run steps back a byte:
    // host() relies on this after moving past the byte it took, while the other callers test the
    // current byte first, as they would otherwise read the same byte forever.
    pointer_ += static_cast<std::ptrdiff_t>(n) - 1;
    return rest.substr(0, n);
  }

  std::string_view input_;
  const Url* base_;
  Url& url_;
  std::optional<State> override_;
  State state_;
  std::ptrdiff_t pointer_ = 0;
  int c_ = kEof;
  // Text gathered for the part being read. Handlers empty it before they hand over to the next
  // part, except where file_host() passes a drive letter on to path().
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

std::string serialize_path(const Url& url) {
  if (url.has_opaque_path) return url.path.empty() ? std::string() : url.path.front();
  std::string out;
  for (const std::string& segment : url.path) {
    out += '/';
    out += segment;
  }
  return out;
}

// Joins pieces with one allocation.
std::string concat(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : pieces) out += p;
  return out;
}

std::string tuple_origin(const Url& url) {
  std::string out = concat({url.scheme, "://", url.host.value_or("")});
  if (url.port) {
    out += ':';
    out += std::to_string(*url.port);
  }
  return out;
}

}  // namespace

bool Url::is_special() const {
  return find_special(scheme) != nullptr;
}

std::string Url::href() const {
  std::string out = concat({scheme, ":"});
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out += ':';
        out += password;
      }
      out += '@';
    }
    out += *host;
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
    // Keeps a path starting with "//" from reading as an authority when parsed again.
    out += "/.";
  }
  out += serialize_path(*this);
  // A query or fragment that is present but empty still writes its "?" or "#", unlike in search()
  // and hash(), so the text tells it apart from a missing one.
  if (query) {
    out += '?';
    out += *query;
  }
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    Url inner;
    // A blob URL takes its origin from the URL held in its path, and only an http or https one
    // counts; a path that does not parse, or one that holds another blob URL, gives "null".
    if (!basic_url_parse(serialize_path(*this), nullptr, inner, std::nullopt)) return "null";
    if (inner.scheme == "http" || inner.scheme == "https") return tuple_origin(inner);
    return "null";
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    return tuple_origin(*this);
  }
  return "null";
}

std::string Url::protocol() const {
  return concat({scheme, ":"});
}

std::string Url::host_port() const {
  if (!host) return std::string();
  if (!port) return *host;
  return concat({*host, ":", std::to_string(*port)});
}

std::string Url::hostname() const {
  return host.value_or("");
}

std::string Url::port_text() const {
  return port ? std::to_string(*port) : std::string();
}

std::string Url::pathname() const {
  return serialize_path(*this);
}

std::string Url::search() const {
  if (!query || query->empty()) return std::string();
  return concat({"?", *query});
}

std::string Url::hash() const {
  if (!fragment || fragment->empty()) return std::string();
  return concat({"#", *fragment});
}

namespace {

// The states a caller may start from: those the URL setters and URL Pattern use.
bool is_override_state(Url::State state) {
  using S = Url::State;
  switch (state) {
    case S::SchemeStart:
    case S::Host:
    case S::Hostname:
    case S::Port:
    case S::PathStart:
    case S::OpaquePath:
    case S::Query:
    case S::Fragment:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool basic_url_parse(std::string_view input, const Url* base, Url& url,
                     std::optional<Url::State> state_override) {
  // The path, query and fragment handlers append to what url holds, so a caller that overrides to
  // one of them to replace a part has to empty that part first. A state that is not listed is
  // refused before url is touched.
  if (state_override && !is_override_state(*state_override)) return false;
  try {
    std::string storage;  // holds the input only when preprocessing had to change it
    // Only a fresh parse is trimmed; under an override, spaces at the ends stay in the value,
    // although tabs and newlines are still dropped. The parser keeps a view that may point into
    // storage, which therefore has to be declared first.
    Parser parser(preprocess(input, !state_override.has_value(), storage), base, url,
                  state_override);
    return parser.run();
  } catch (const std::exception&) {
    // Only allocation can throw here; a URL too large to hold is not a URL.
    return false;
  }
}

Result<Url> parse_url(std::string_view input, const Url* base) {
  Url url;
  if (!basic_url_parse(input, base, url, std::nullopt)) return make_error("Invalid URL");
  return url;
}

}  // namespace quillmar
