#include "platform/menu.h"

namespace quillmar::platform {

std::string underscore_mnemonics(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size()) {
      // "&&" is a literal ampersand; "&x" marks x.
      ++i;
      if (text[i] == '&') {
        out += '&';
      } else if (text[i] == '_') {
        out += "__";  // an underscore cannot be a mnemonic: it stays a literal one
      } else {
        out += '_';
        out += text[i];
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillmar::platform
