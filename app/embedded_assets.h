// The local front end's files as the build stored them: key and Brotli-compressed bytes.
#pragma once

#include <span>
#include <string_view>

namespace quillmar {

struct EmbeddedAsset {
  std::string_view key;         // absolute path with "/" separators, e.g. "/index.html"
  std::string_view compressed;  // Brotli stream, constant data of the executable
};

std::span<const EmbeddedAsset> embedded_frontend_files();

}  // namespace quillmar
