// Recognising binary formats by their leading bytes. Content that reads as text (UTF-8 with no
// control bytes beyond layout ones) is never reported as binary, so an HTML, script, style or
// SVG file that happens to start like a signature ("BM...", "GIF89a...") keeps its own type.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "support/code_points.h"
#include "support/media_type.h"

namespace quillmar {

namespace {

using namespace std::string_view_literals;

// How much of the content is examined: the size browsers read for sniffing.
constexpr std::size_t kSniffWindow = 1445;

struct Magic {
  std::size_t offset = 0;
  std::string_view bytes;  // empty: nothing to check
};

struct Signature {
  std::string_view mime;
  Magic magic;
  Magic also{};
  bool (*check)(std::string_view content) = nullptr;  // further validation, when the magic is short
};

bool has(std::string_view content, const Magic& m) {
  return m.bytes.empty() || (content.size() >= m.offset + m.bytes.size() &&
                             content.substr(m.offset, m.bytes.size()) == m.bytes);
}

uint32_t read_u32_le(std::string_view s, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v |= uint32_t{static_cast<uint8_t>(s[at + k])} << (8 * k);
  return v;
}

uint32_t read_u32_be(std::string_view s, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(s[at + k]);
  return v;
}

// "BM" alone is too short: also the reserved zero words and a known header size.
bool is_bmp(std::string_view c) {
  if (c.size() < 18 || read_u32_le(c, 6) != 0) return false;
  const uint32_t dib = read_u32_le(c, 14);
  return dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124;
}

// An icon directory holds at least one image.
bool is_ico(std::string_view c) {
  return c.size() >= 6 && (static_cast<uint8_t>(c[4]) | static_cast<uint8_t>(c[5])) != 0;
}

constexpr std::array kSignatures = {
    // Images.
    Signature{"image/png", {0, "\x89PNG\r\n\x1A\n"sv}},
    Signature{"image/jpeg", {0, "\xFF\xD8\xFF"sv}},
    Signature{"image/gif", {0, "GIF87a"sv}},
    Signature{"image/gif", {0, "GIF89a"sv}},
    Signature{"image/webp", {0, "RIFF"sv}, {8, "WEBP"sv}},
    Signature{"image/bmp", {0, "BM"sv}, {}, is_bmp},
    Signature{"image/vnd.microsoft.icon", {0, "\0\0\1\0"sv}, {}, is_ico},
    Signature{"image/tiff", {0, "II*\0"sv}},
    Signature{"image/tiff", {0, "MM\0*"sv}},
    Signature{"image/vnd.adobe.photoshop", {0, "8BPS"sv}},
    Signature{"image/jxl", {0, "\xFF\x0A"sv}},
    Signature{"image/jxl", {0, "\0\0\0\x0CJXL \r\n\x87\n"sv}},
    // Audio.
    Signature{"audio/mpeg", {0, "ID3"sv}},
    Signature{"audio/mpeg", {0, "\xFF\xFB"sv}},
    Signature{"audio/mpeg", {0, "\xFF\xFA"sv}},
    Signature{"audio/mpeg", {0, "\xFF\xF3"sv}},
    Signature{"audio/mpeg", {0, "\xFF\xF2"sv}},
    Signature{"audio/aac", {0, "\xFF\xF1"sv}},
    Signature{"audio/aac", {0, "\xFF\xF9"sv}},
    Signature{"audio/ogg", {0, "OggS\0"sv}},
    Signature{"audio/flac", {0, "fLaC"sv}},
    Signature{"audio/wav", {0, "RIFF"sv}, {8, "WAVE"sv}},
    Signature{"audio/aiff", {0, "FORM"sv}, {8, "AIFF"sv}},
    Signature{"audio/midi", {0, "MThd"sv}},
    // Video (MP4-family and Matroska containers are told apart below).
    Signature{"video/x-msvideo", {0, "RIFF"sv}, {8, "AVI "sv}},
    Signature{"video/x-flv", {0, "FLV\x01"sv}},
    Signature{"video/mpeg", {0, "\0\0\1\xBA"sv}},
    Signature{"video/mpeg", {0, "\0\0\1\xB3"sv}},
    // Fonts.
    Signature{"font/woff", {0, "wOFF"sv}},
    Signature{"font/woff2", {0, "wOF2"sv}},
    Signature{"font/ttf", {0, "\0\1\0\0\0"sv}},
    Signature{"font/otf", {0, "OTTO"sv}},
    Signature{"font/collection", {0, "ttcf"sv}},
    // Archives and documents.
    Signature{"application/zip", {0, "PK\3\4"sv}},
    Signature{"application/zip", {0, "PK\5\6"sv}},
    Signature{"application/zip", {0, "PK\7\x08"sv}},
    Signature{"application/gzip", {0, "\x1F\x8B\x08"sv}},
    Signature{"application/x-7z-compressed", {0, "7z\xBC\xAF\x27\x1C"sv}},
    Signature{"application/vnd.rar", {0, "Rar!\x1A\x07\0"sv}},
    Signature{"application/vnd.rar", {0, "Rar!\x1A\x07\1\0"sv}},
    Signature{"application/x-bzip2", {0, "BZh"sv}},
    Signature{"application/x-xz",
              {0,
               "\xFD"
               "7zXZ\0"sv}},
    Signature{"application/zstd", {0, "\x28\xB5\x2F\xFD"sv}},
    Signature{"application/x-tar", {257, "ustar"sv}},
    Signature{"application/pdf", {0, "%PDF-"sv}},
    Signature{"application/wasm", {0, "\0asm"sv}},
};

// ISO base media files ("....ftyp" + brand): MP4 video, M4A audio, AVIF/HEIF images, ...
std::optional<std::string_view> sniff_iso_media(std::string_view c) {
  if (c.size() < 12 || c.substr(4, 4) != "ftyp" || read_u32_be(c, 0) < 12) return std::nullopt;
  const std::string_view brand = c.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
      brand == "hevx") {
    return "image/heic";
  }
  if (brand == "mif1" || brand == "msf1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand.substr(0, 3) == "3gp") return "video/3gpp";
  if (brand.substr(0, 3) == "3g2") return "video/3gpp2";
  return "video/mp4";
}

// EBML files: WebM when the header's DocType says so, otherwise Matroska.
std::optional<std::string_view> sniff_matroska(std::string_view c) {
  if (c.substr(0, 4) != "\x1A\x45\xDF\xA3"sv) return std::nullopt;
  const std::size_t at = c.find("\x42\x82"sv, 4);  // the DocType element
  if (at != std::string_view::npos && at + 3 <= c.size()) {
    // Its size is an EBML variable-length integer: leading zero bits give the extra bytes.
    const auto first = static_cast<uint8_t>(c[at + 2]);
    const int extra = std::countl_zero(first);
    if (extra < 8 && at + 3 + static_cast<std::size_t>(extra) <= c.size()) {
      uint64_t size = first & (0xFFu >> (extra + 1));
      for (int k = 0; k < extra; ++k) size = (size << 8) | static_cast<uint8_t>(c[at + 3 + k]);
      const std::size_t start = at + 3 + static_cast<std::size_t>(extra);
      if (size == 4 && c.substr(start, 4) == "webm") return "video/webm";
    }
  }
  return "video/x-matroska";
}

bool is_binary_data_byte(char32_t c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

// UTF-8 without binary control bytes; a character cut by the window's end does not count.
bool looks_like_text(std::string_view content) {
  std::size_t end = std::min(content.size(), kSniffWindow);
  if (end < content.size()) {
    for (int k = 0; k < 3 && end > 0 && (static_cast<uint8_t>(content[end]) & 0xC0) == 0x80; ++k) {
      --end;
    }
  }
  const std::vector<char32_t> chars = decode_utf8_lenient(content.substr(0, end));
  return std::none_of(chars.begin(), chars.end(),
                      [](char32_t c) { return c >= kRawByteBase || is_binary_data_byte(c); });
}

}  // namespace

std::optional<std::string_view> sniff_binary_media_type(std::string_view content) {
  if (content.empty() || looks_like_text(content)) return std::nullopt;
  const std::string_view head = content.substr(0, kSniffWindow);
  for (const Signature& s : kSignatures) {
    if (has(head, s.magic) && has(head, s.also) && (s.check == nullptr || s.check(head))) {
      return s.mime;
    }
  }
  if (auto mime = sniff_iso_media(head)) return mime;
  return sniff_matroska(head);
}

}  // namespace quillmar
