// Media type parsing: any input is answered, and a serialisation reads back as itself. The
// sniffer and the asset type rule run on the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/media_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto parsed = quillmar::parse_media_type(input)) {
    const std::string once = parsed->serialize();
    auto again = quillmar::parse_media_type(once);
    if (!again || again->serialize() != once || again->essence() != parsed->essence()) {
      std::abort();
    }
  }

  (void)quillmar::sniff_binary_media_type(input);
  (void)quillmar::asset_mime_type("/asset.js", input);
  return 0;
}
