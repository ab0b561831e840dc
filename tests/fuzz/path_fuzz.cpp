// Runs every path text operation on any bytes, in both flavours, and checks what must hold
// whatever a page sends: normalize is idempotent, a joined path is its own join, a resource path
// stays below its folder, and answers grow by at most the separator the operation may add.
// Windows names cannot hold ":", so there a ":" after the drive letter (a name like "C:.."
// left first by ".." taking away what came before) may read as a drive the second time, and a
// share prefix whose share name is empty (`\\server\`, `\\?\UNC\server\`) takes its share name
// from the next element, so joining the result again adds the share's root separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "operations/path_text.h"

namespace {

using quillmar::paths::Flavour;

void check(const Flavour& flavour, std::string_view input) {
  namespace p = quillmar::paths;
  // The input is split at NUL bytes into the elements of a list.
  std::vector<std::string> elements;
  size_t at = 0;
  for (size_t nul = input.find('\0'); nul != std::string_view::npos; nul = input.find('\0', at)) {
    elements.emplace_back(input.substr(at, nul - at));
    at = nul + 1;
  }
  elements.emplace_back(input.substr(at));
  const std::string& first = elements.front();

  const bool names_are_names = flavour.separator() == '/' || input.find(':') == std::string::npos;
  const std::string normal = p::normalize(flavour, first);
  if (normal.size() > first.size() + 1) __builtin_trap();
  if (names_are_names && p::normalize(flavour, normal) != normal) __builtin_trap();
  const std::string joined = p::join(flavour, elements);
  // Elements are concatenated before they are read, so the prefix may come from several of
  // them (`\` then `\?\UNC\server\`).
  const bool share_prefix = flavour.separator() == '\\' && joined.size() >= 2 &&
                            flavour.is_separator(joined[0]) && flavour.is_separator(joined[1]);
  if (names_are_names && !share_prefix && p::join(flavour, {{joined}}) != joined) {
    __builtin_trap();
  }
  (void)p::resolve(flavour, flavour.separator() == '/' ? "/cwd" : "C:\\cwd", elements);
  if (auto parent = p::dirname(flavour, first); parent && parent->size() > first.size()) {
    __builtin_trap();
  }
  (void)p::extname(flavour, first);
  (void)p::basename(flavour, first, elements.size() > 1 ? elements[1] : std::string_view());
  (void)flavour.is_absolute(first);
  const std::string folder = flavour.separator() == '/' ? "/res" : "C:\\res";
  const std::string resource = p::under_resource_folder(flavour, folder, first);
  if (!resource.starts_with(folder)) __builtin_trap();
  (void)p::under_folder(flavour, folder, first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(quillmar::paths::posix_flavour(), input);
  check(quillmar::paths::windows_flavour(), input);
  return 0;
}
