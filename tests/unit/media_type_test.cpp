/*
 * Checks media type parsing and serialising, recognition of binary formats from their first bytes,
 * and the choice of a type for a served asset. The last two meet in asset_mime_type: a sniffed
 * binary format wins over the extension except on an .svg path, the extension decides when
 * sniffing yields nothing, and an unknown extension gets text/html. The larger suites are tables
 * whose test body handles one row, so a new case is usually just a new row. Inputs with NUL bytes
 * carry the s suffix, because a plain literal turned into a std::string ends at its first NUL.
 */
#include "support/media_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmar {
namespace {

using namespace std::string_literals;

// One input covers several rules. Blanks around the text and before a semicolon are dropped, and
// type, subtype and parameter names are lowercased, while parameter values keep their case.
// Serialising quotes a value where it must: UTF-8 comes out bare, but the value with a space gets
// its quotes back.
TEST(ParseMediaType, ReadsTypeSubtypeAndParameters) {
  auto mt = parse_media_type(" Text/HTML ; Charset=UTF-8;x=\"a b\"\t");
  ASSERT_TRUE(mt.ok()) << mt.message();
  EXPECT_EQ(mt->type, "text");
  EXPECT_EQ(mt->subtype, "html");
  EXPECT_EQ(mt->essence(), "text/html");
  // parameter() answers a pointer that is null for an absent name, so this has to be an ASSERT:
  // the next line dereferences it.
  ASSERT_NE(mt->parameter("charset"), nullptr);
  EXPECT_EQ(*mt->parameter("charset"), "UTF-8");
  ASSERT_NE(mt->parameter("x"), nullptr);
  EXPECT_EQ(*mt->parameter("x"), "a b");
  EXPECT_EQ(mt->parameter("missing"), nullptr);
  EXPECT_EQ(mt->serialize(), "text/html;charset=UTF-8;x=\"a b\"");
}

struct SerialiseCase {
  std::string input;
  std::optional<std::string> output;  // nullopt: refused
};

class MediaTypeText : public testing::TestWithParam<SerialiseCase> {};

TEST_P(MediaTypeText, SerialisesOrRefuses) {
  const auto& c = GetParam();
  auto mt = parse_media_type(c.input);
  if (!c.output) {
    // The streamed text is evaluated only when the expectation fails, which is exactly when
    // parsing succeeded and mt has something to serialise.
    EXPECT_FALSE(mt.ok()) << c.input << " gave " << mt->serialize();
    return;
  }
  ASSERT_TRUE(mt.ok()) << c.input << ": " << mt.message();
  EXPECT_EQ(mt->serialize(), *c.output);
  // The serialisation reads back as itself.
  auto again = parse_media_type(*c.output);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->serialize(), *c.output);
}

// A fault in the type or subtype refuses the whole text, while a faulty parameter is dropped and
// the rest kept. An empty value depends on its spelling: x= disappears, but x="" survives and is
// written back with its quotes. The bytes C3 A9 encode U+00E9, which is accepted unquoted on input
// yet comes back quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaTypeText,
    testing::Values(
        SerialiseCase{"application/json", "application/json"},
        SerialiseCase{"application/octet-stream", "application/octet-stream"},
        SerialiseCase{"", std::nullopt}, SerialiseCase{"text", std::nullopt},
        SerialiseCase{"text/", std::nullopt}, SerialiseCase{"/html", std::nullopt},
        SerialiseCase{"te xt/plain", std::nullopt}, SerialiseCase{"text/pl ain", std::nullopt},
        SerialiseCase{"\xC4\x80/\xC4\x80", std::nullopt},
        // Control bytes and NUL are not token characters.
        SerialiseCase{"text/plain\0"s, std::nullopt},
        SerialiseCase{"text/plain;a=\0;b=c"s, "text/plain;b=c"},
        // The first of a repeated parameter wins; empty and malformed ones are dropped.
        SerialiseCase{"a/b;x=1;X=2", "a/b;x=1"}, SerialiseCase{"a/b;x=;y=2", "a/b;y=2"},
        SerialiseCase{"a/b;=1;y", "a/b"},
        // Quotes and backslashes are escaped when a value needs quoting.
        SerialiseCase{"a/b;x=\"q\\\"s\\\\\"", "a/b;x=\"q\\\"s\\\\\""},
        SerialiseCase{"a/b;x=\"\"", "a/b;x=\"\""},
        // Values may hold U+0080..U+00FF, nothing beyond, and no bytes that are not UTF-8.
        SerialiseCase{"a/b;x=\xC3\xA9", "a/b;x=\"\xC3\xA9\""},
        SerialiseCase{"a/b;x=\xE2\x98\x83;y=1", "a/b;y=1"},
        SerialiseCase{"a/b;x=\xFF;y=1", "a/b;y=1"}));

// Realistic starts of files of each recognised format.
struct SniffCase {
  const char* name;
  // A std::string rather than a char pointer, since many samples hold NUL bytes and need their
  // length kept.
  std::string content;
  const char* mime;
};

// Builds the opening box of an ISO media file, where the brand alone tells the formats apart. The
// leading length 0x18 is 24, the sum of 4 length bytes, 4 for "ftyp", 4 for the brand, 4 zeros and
// 8 for "isommp41". It holds only for a brand of four characters, hence the padding in "M4A " and
// "qt  ".
std::string ftyp(const std::string& brand) {
  return "\0\0\0\x18"s + "ftyp" + brand + "\0\0\0\0"s + "isommp41";
}

std::string tar_header() {
  // Nine bytes of name and 248 NULs make 257, the offset at which a tar header keeps its "ustar"
  // magic. Changing the name means changing the padding to match.
  std::string header = "notes.txt"s + std::string(248, '\0');
  // The magic and the "00" after it are separate literals because "\000" would be read as one
  // octal escape, a single NUL. Adjacent literals are joined before the s suffix applies, so the
  // NUL between them is kept.
  return header +
         "ustar\0"
         "00"s +
         std::string(100, '\0');
}

class Sniff : public testing::TestWithParam<SniffCase> {};

TEST_P(Sniff, RecognisesSignature) {
  const auto& c = GetParam();
  auto mime = sniff_binary_media_type(c.content);
  ASSERT_TRUE(mime.has_value()) << c.name;
  EXPECT_EQ(*mime, c.mime) << c.name;
}

// Several formats share their opening bytes and differ further in: webp, wav and avi begin with
// RIFF and are told apart by the four letters at offset 8, and webm and mkv by the name inside
// their header. The xz sample is split after \xFD since a hex escape would otherwise take in the 7
// that follows.
INSTANTIATE_TEST_SUITE_P(
    Formats, Sniff,
    testing::Values(SniffCase{"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
                    SniffCase{"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, "image/jpeg"},
                    SniffCase{"gif87", "GIF87a\x01\0\x01\0\x80\0\0"s, "image/gif"},
                    SniffCase{"gif89", "GIF89a\x20\0\x20\0\xF7\0\0"s, "image/gif"},
                    SniffCase{"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
                    SniffCase{"bmp", "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s, "image/bmp"},
                    SniffCase{"ico", "\0\0\1\0\1\0\x10\x10\0\0"s, "image/vnd.microsoft.icon"},
                    SniffCase{"tiff", "II*\0\x08\0\0\0"s, "image/tiff"},
                    SniffCase{"psd", "8BPS\0\1\0\0\0\0"s, "image/vnd.adobe.photoshop"},
                    SniffCase{"jxl", "\xFF\x0A\xFA\x1F"s, "image/jxl"},
                    SniffCase{"avif", ftyp("avif"), "image/avif"},
                    SniffCase{"heic", ftyp("heic"), "image/heic"},
                    SniffCase{"mp3-id3", "ID3\x03\0\0\0\0\x0F\x76"s, "audio/mpeg"},
                    SniffCase{"mp3-frame", "\xFF\xFB\x90\x64\0\0"s, "audio/mpeg"},
                    SniffCase{"aac", "\xFF\xF1\x50\x80\x02\x1F"s, "audio/aac"},
                    SniffCase{"ogg", "OggS\0\x02\0\0\0\0"s, "audio/ogg"},
                    SniffCase{"flac", "fLaC\0\0\0\x22\x10\0"s, "audio/flac"},
                    SniffCase{"wav", "RIFF\x24\x08\0\0WAVEfmt "s, "audio/wav"},
                    SniffCase{"aiff", "FORM\0\0\x10\0AIFFCOMM"s, "audio/aiff"},
                    SniffCase{"midi", "MThd\0\0\0\x06\0\1"s, "audio/midi"},
                    SniffCase{"m4a", ftyp("M4A "), "audio/mp4"},
                    SniffCase{"mp4", ftyp("isom"), "video/mp4"},
                    SniffCase{"mov", ftyp("qt  "), "video/quicktime"},
                    SniffCase{"3gp", ftyp("3gp5"), "video/3gpp"},
                    SniffCase{"webm",
                              "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm\x42\x87"s,
                              "video/webm"},
                    SniffCase{"mkv", "\x1A\x45\xDF\xA3\xA3\x42\x86\x81\x01\x42\x82\x88matroska"s,
                              "video/x-matroska"},
                    SniffCase{"avi", "RIFF\0\x10\0\0AVI LIST"s, "video/x-msvideo"},
                    SniffCase{"flv", "FLV\x01\x05\0\0\0\x09"s, "video/x-flv"},
                    SniffCase{"mpeg", "\0\0\1\xBA\x44\0\x04"s, "video/mpeg"},
                    SniffCase{"woff", "wOFF\0\1\0\0\0\0\x10\0"s, "font/woff"},
                    SniffCase{"woff2", "wOF2\0\1\0\0\0\0\x10\0"s, "font/woff2"},
                    SniffCase{"ttf", "\0\1\0\0\0\x10\0\x80\0\3"s, "font/ttf"},
                    SniffCase{"otf", "OTTO\0\x0B\0\x80\0\3"s, "font/otf"},
                    SniffCase{"ttc", "ttcf\0\1\0\0\0\0\0\2"s, "font/collection"},
                    SniffCase{"zip", "PK\3\4\x14\0\0\0\x08\0"s, "application/zip"},
                    SniffCase{"zip-empty", "PK\5\6\0\0\0\0"s, "application/zip"},
                    SniffCase{"gzip", "\x1F\x8B\x08\0\0\0\0\0\0\3"s, "application/gzip"},
                    SniffCase{"7z", "7z\xBC\xAF\x27\x1C\0\4"s, "application/x-7z-compressed"},
                    SniffCase{"rar4", "Rar!\x1A\x07\0\xCF\x90"s, "application/vnd.rar"},
                    SniffCase{"rar5", "Rar!\x1A\x07\1\0\x33\x92"s, "application/vnd.rar"},
                    SniffCase{"bzip2", "BZh91AY&SY\x8B\x1F"s, "application/x-bzip2"},
                    SniffCase{"xz",
                              "\xFD"
                              "7zXZ\0\0\4\xE6\xD6"s,
                              "application/x-xz"},
                    SniffCase{"zstd", "\x28\xB5\x2F\xFD\x24\x05"s, "application/zstd"},
                    SniffCase{"tar", tar_header(), "application/x-tar"},
                    SniffCase{"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"s, "application/pdf"},
                    SniffCase{"wasm", "\0asm\1\0\0\0"s, "application/wasm"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "mp3-id3"
      // becomes "mp3_id3". Names must also stay distinct after the change.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

TEST(Sniff, TextIsNeverBinary) {
  // Text, including text that starts like a signature.
  std::string long_utf8 = "BZh";
  while (long_utf8.size() < 4000) long_utf8 += "caf\xC3\xA9 \xE2\x98\x83 ";
  // A signature alone must not be enough: "GIF89a is an image format" is text, while the gif89
  // sample above has NUL bytes after the same six letters. The last entry is a long one, "BZh"
  // plus 400 pieces of ten bytes, 4003 bytes in all, with multibyte characters throughout.
  const std::string texts[] = {
      "",
      "<!doctype html><html><body>Hi</body></html>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"></svg>",
      "<?xml version=\"1.0\"?>\n<svg/>",
      "export const x = 1;\n",
      "body { margin: 0; }\r\n",
      "{\"a\": [1, 2]}",
      "\xEF\xBB\xBFtext with a byte order mark",
      "BM is also the start of a sentence",
      "GIF89a is an image format",
      "%PDF-1.4 written out in plain ASCII",
      "ID3 tags explained",
      "RIFF    WEBP in prose",
      "OggS\tand tabs\fform feeds\x1B escapes",
      "PK is not a zip here",
      long_utf8,
  };
  for (const auto& text : texts) {
    EXPECT_EQ(sniff_binary_media_type(text), std::nullopt) << text.substr(0, 40);
  }
}

// Unrecognised binary data answers nullopt just as text does, so a caller cannot tell the two
// apart from this result.
TEST(Sniff, UnknownBinaryIsNotGuessed) {
  EXPECT_EQ(sniff_binary_media_type("\0\1\2\3\4\5\6\7"s), std::nullopt);
  EXPECT_EQ(sniff_binary_media_type("BM\1\2\3\4\5\6\7\x08"s), std::nullopt);  // not a bitmap
  EXPECT_EQ(sniff_binary_media_type("\0\0\1\0\0\0"s), std::nullopt);          // empty icon list
  EXPECT_EQ(sniff_binary_media_type("\xFF"s), std::nullopt);
}

struct AssetCase {
  const char* path;
  std::string content;
  const char* mime;
};

class AssetMime : public testing::TestWithParam<AssetCase> {};

TEST_P(AssetMime, FollowsContentThenPath) {
  const auto& c = GetParam();
  EXPECT_EQ(asset_mime_type(c.path, c.content), c.mime) << c.path;
}

const std::string kHtml = "<!doctype html><title>x</title>";
// The first eight bytes are the PNG signature. Without the s suffix the string would end there,
// losing the chunk length and IHDR.
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// Only the part after the last dot counts, so "/archive.tar.json" is JSON, and a dot in a
// directory name, as in "/dir.js/file", does not make a script. The bare path "js" has no dot and
// matches as a whole. Content "x" is not a binary format, which leaves the decision to the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetMime,
    testing::Values(
        // The type follows the requested path, even when the page was served as a fallback.
        AssetCase{"/missing.js", kHtml, "text/javascript"},
        AssetCase{"/index.html", kHtml, "text/html"},
        AssetCase{"/assets/shell-logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                  "image/svg+xml"},
        // SVG is never sniffed.
        AssetCase{"/logo.svg", kPng, "image/svg+xml"},
        // A binary format wins over the extension.
        AssetCase{"/image.bin", kPng, "image/png"}, AssetCase{"/image.css", kPng, "image/png"},
        // Extensions compare exactly; no extension means the whole path is compared.
        AssetCase{"/main.JS", "x", "text/html"}, AssetCase{"/about", kHtml, "text/html"},
        AssetCase{"js", "x", "text/javascript"}, AssetCase{"/dir.js/file", "x", "text/html"},
        AssetCase{"/archive.tar.json", "{}", "application/json"},
        AssetCase{"/trailing.", "x", "text/html"}));

// Anything not matched exactly falls back to text/html: another letter case, a trailing space, or
// no extension at all. "wasm" falls back too, although its content is recognised when sniffed.
TEST(MimeTypeForExtension, ComparesExactly) {
  const std::pair<const char*, const char*> table[] = {
      {"styl", "text/css"},       {"ico", "image/vnd.microsoft.icon"},
      {"mjs", "text/javascript"}, {"jsonld", "application/ld+json"},
      {"CSS", "text/html"},       {"js ", "text/html"},
      {"", "text/html"},          {"wasm", "text/html"},
  };
  for (const auto& [ext, mime] : table) EXPECT_EQ(mime_type_for_extension(ext), mime) << ext;
}

}  // namespace
}  // namespace quillmar
