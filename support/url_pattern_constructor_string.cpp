/*
 * Turns the tokens of a whole-URL pattern into a UrlPatternInit with a forward-moving state
 * machine. The entry function decodes and tokenizes the text, then the parser examines tokens in
 * turn. At a delimiter outside a group it cuts the text since the last boundary into the current
 * component and enters the next state. Where the meaning of earlier text depends on a later
 * delimiter, it scans ahead storing nothing, then rewinds and reads the same tokens again in the
 * state it settled on. Position, component start and increment must change together, so state
 * changes go through change_state or rewind_and_set_state.
 */
#include "support/url_pattern_constructor_string.h"

#include <utility>
#include <vector>

#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_component.h"
#include "support/url_pattern_text.h"
#include "support/url_pattern_tokenizer.h"

namespace quillmar::url_pattern {

namespace {

// Transitions only go to a later enumerator, so a rewind cannot return to the state it left and
// the loop in run() ends. Init and Authority are scanning states with no component of their own.
enum class State {
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
      : input_(std::move(input)), tokens_(std::move(tokens)) {}

  Result<UrlPatternInit> run() {
    while (token_index_ < tokens_.size()) {
      // Set again on each pass, because a transition zeroes it: by then token_index_ already
      // stands on the next token to read.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        if (state_ == State::Init) {
          // No protocol: the text is relative (a path, a search or a hash).
          rewind();
          // After the rewind these tests see the first token of the input, since Init never moves
          // component_start_ from 0. For "?q" the skip of 1 keeps the "?" out of the search; a
          // path keeps its first token.
          if (is_hash_prefix())
            change_state(State::Hash, 1);
          else if (is_search_prefix())
            change_state(State::Search, 1);
          else
            change_state(State::Pathname, 0);
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::Authority) {
          // No "@" after all: the authority is a host.
          rewind_and_set_state(State::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        change_state(State::Done, 0);
        break;
      }
      // Delimiters inside a group are part of its text. In "http{s}?://a" the "s" is passed over
      // and the ":" after the group is the one that ends the protocol.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        // The closing token goes on to step(), where it is no delimiter, so it is simply passed.
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      if (auto r = step(); !r) return r.error();
      token_index_ += token_increment_;
    }
    // A pattern naming a host but no port means the default port, not any port.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  // Handles one token outside groups. A token that is no delimiter for the current state changes
  // nothing and so stays in the component being collected. The only error comes from compiling the
  // protocol.
  Result<void> step() {
    switch (state_) {
      case State::Init:
        if (is_protocol_suffix()) rewind_and_set_state(State::Protocol);
        break;
      case State::Protocol:
        if (is_protocol_suffix()) {
          // Must run before change_state, while component_start_ and token_index_ still enclose
          // the protocol text.
          if (auto r = compute_protocol_matches_special_scheme(); !r) return r;
          State next = State::Pathname;
          size_t skip = 1;
          if (next_is_authority_slashes()) {
            next = State::Authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            // A special scheme has an authority even without slashes: "https:a.b" gives a host,
            // while "data:a" goes straight to the pathname.
            next = State::Authority;
          }
          change_state(next, skip);
        }
        break;
      case State::Authority:
        // Only looks ahead. An "@" proves that the text began with credentials, while a path,
        // search or hash delimiter proves it was a host; either way the authority is read again
        // from its start.
        if (is_identity_terminator()) {
          rewind_and_set_state(State::Username);
        } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
          rewind_and_set_state(State::Hostname);
        }
        break;
      case State::Username:
        if (is_password_prefix())
          change_state(State::Password, 1);
        else if (is_identity_terminator())
          change_state(State::Hostname, 1);
        break;
      case State::Password:
        if (is_identity_terminator()) change_state(State::Hostname, 1);
        break;
      case State::Hostname:
        // Colons within brackets belong to the address: in "[::1]:80" the depth is 1 at the first
        // two colons and 0 at the last, which starts the port.
        if (is_ipv6_open())
          ++hostname_ipv6_bracket_depth_;
        else if (is_ipv6_close())
          --hostname_ipv6_bracket_depth_;
        else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0)
          change_state(State::Port, 1);
        else if (is_pathname_start())
          change_state(State::Pathname, 0);
        else if (is_search_prefix())
          change_state(State::Search, 1);
        else if (is_hash_prefix())
          change_state(State::Hash, 1);
        break;
      case State::Port:
        if (is_pathname_start())
          change_state(State::Pathname, 0);
        else if (is_search_prefix())
          change_state(State::Search, 1);
        else if (is_hash_prefix())
          change_state(State::Hash, 1);
        break;
      case State::Pathname:
        if (is_search_prefix())
          change_state(State::Search, 1);
        else if (is_hash_prefix())
          change_state(State::Hash, 1);
        break;
      case State::Search:
        if (is_hash_prefix()) change_state(State::Hash, 1);
        break;
      case State::Hash:
      case State::Done:
        break;
    }
    return {};
  }

  // Gives null for Init, Authority and Done, which tells change_state that there is no text to
  // store.
  std::optional<std::string>* field(State state) {
    switch (state) {
      case State::Protocol:
        return &result_.protocol;
      case State::Username:
        return &result_.username;
      case State::Password:
        return &result_.password;
      case State::Hostname:
        return &result_.hostname;
      case State::Port:
        return &result_.port;
      case State::Pathname:
        return &result_.pathname;
      case State::Search:
        return &result_.search;
      case State::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  // Closes the current component at token_index_ and opens the next one skip tokens later. The
  // text must be cut first, because it depends on the old state and the old positions.
  void change_state(State new_state, size_t skip) {
    if (auto* f = field(state_)) *f = make_component_string();
    if (state_ != State::Init && new_state != State::Done) {
      const auto before = [&](std::initializer_list<State> states) {
        for (State s : states) {
          if (state_ == s) return true;
        }
        return false;
      };
      const auto going = [&](std::initializer_list<State> states) {
        for (State s : states) {
          if (new_state == s) return true;
        }
        return false;
      };
      // Components skipped over are empty, not wildcards.
      if (before({State::Protocol, State::Authority, State::Username, State::Password}) &&
          going({State::Port, State::Pathname, State::Search, State::Hash}) && !result_.hostname) {
        // For "data:foo" the step from protocol to pathname sets an empty hostname, and run() then
        // adds an empty port.
        result_.hostname = "";
      }
      if (before({State::Protocol, State::Authority, State::Username, State::Password,
                  State::Hostname, State::Port}) &&
          going({State::Search, State::Hash}) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if (before({State::Protocol, State::Authority, State::Username, State::Password,
                  State::Hostname, State::Port, State::Pathname}) &&
          new_state == State::Hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = new_state;
    token_index_ += skip;
    // Taken after the skip, so the delimiters passed over end up in neither component.
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  const Token& safe_token(size_t index) const {
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  // Compares type as well as text, so a name, regexp or modifier token is never taken for a
  // delimiter. An escaped char does count as one.
  bool is_non_special_pattern_char(size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }

  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    // From here the "?" was tokenized as something other than a plain char, and the token before
    // it decides. After a name, as in "/:id?", it is a modifier.
    if (tokens_[token_index_].value != "?") return false;
    // A "?" modifier after a group is an optional group, not the start of the search.
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return previous != TokenType::Name && previous != TokenType::Regexp &&
           previous != TokenType::Close && previous != TokenType::Asterisk;
  }

  std::string make_component_string() const {
    const size_t start = safe_token(component_start_).index;
    const size_t end = safe_token(token_index_).index;
    if (end <= start) return "";
    return encode_utf8(std::u32string_view(input_).substr(start, end - start));
  }

  Result<void> compute_protocol_matches_special_scheme() {
    auto protocol =
        Component::compile(make_component_string(), canonicalize_protocol, default_options());
    if (!protocol) return protocol.error();
    protocol_matches_special_scheme_ = matches_special_scheme(*protocol);
    return {};
  }

  // Held as code points so that token indexes can slice it directly.
  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  // A position in tokens_, not an offset into input_.
  size_t component_start_ = 0;
  size_t token_index_ = 0;
  size_t token_increment_ = 1;
  size_t group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  // Stays false until a protocol has been read.
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::Init;
};

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
  std::u32string code_points = decode_utf8(input);
  auto tokens = tokenize(code_points, TokenizePolicy::Lenient);
  if (!tokens) return tokens.error();
  return ConstructorStringParser(std::move(code_points), std::move(*tokens)).run();
}

}  // namespace quillmar::url_pattern
