// Media types (MIME types): the WHATWG parser and serialiser, a sniffer for binary formats by
// their leading bytes, and the type chosen for an embedded asset.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace quillmar {

struct MediaType {
  std::string type;     // ASCII lower case
  std::string subtype;  // ASCII lower case
  // In input order, names unique and ASCII lower case, values UTF-8 as given.
  std::vector<std::pair<std::string, std::string>> parameters;

  // "type/subtype".
  std::string essence() const;
  // The canonical text: values that are not tokens are quoted.
  std::string serialize() const;
  // The value of parameter `name` (lower case), or null.
  const std::string* parameter(std::string_view name) const;
};

// Parses a media type text (UTF-8). Unknown or malformed parameters are dropped, as browsers
// do; only a bad type or subtype fails.
Result<MediaType> parse_media_type(std::string_view input);

// The media type of a recognised binary format (image, audio, video, font, archive, document)
// from the leading bytes of `content`; nothing for text and for unknown content.
std::optional<std::string_view> sniff_binary_media_type(std::string_view content);

// The type for an extension (the text after the last "."), compared exactly: "text/html" for
// any extension not in the table.
std::string_view mime_type_for_extension(std::string_view extension);

// The Content-Type of an asset served from `path`: a sniffed binary format first (except for
// ".svg" files, which are text), otherwise the path's extension.
std::string_view asset_mime_type(std::string_view path, std::string_view content);

}  // namespace quillmar
