// The Content-Type of embedded assets: content first, then the requested path's extension.
#include <utility>

#include "support/media_type.h"

namespace quillmar {

namespace {

constexpr std::pair<std::string_view, std::string_view> kByExtension[] = {
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

}  // namespace

std::string_view mime_type_for_extension(std::string_view extension) {
  for (const auto& [ext, mime] : kByExtension) {
    if (ext == extension) return mime;
  }
  return "text/html";  // unknown paths are answered with the front end's page
}

std::string_view asset_mime_type(std::string_view path, std::string_view content) {
  // SVG is text that may look like anything; its extension decides.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_binary_media_type(content)) return *sniffed;
  }
  const std::size_t dot = path.rfind('.');
  return mime_type_for_extension(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace quillmar
