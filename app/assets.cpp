/*
 * Serves the embedded front end from a sorted table of brotli-compressed files. A request's
 * address is cut down to its path, the path is percent-decoded and normalised into a key, and the
 * first of four candidate keys that exists is decompressed and given a media type. Failures travel
 * up as a Result and become a plain-text 500 at the response. Success and failure both carry the
 * web view's origin as the allowed one.
 */
#include "app/assets.h"

#include <algorithm>

#include "commands/platform_traits.h"
#include "support/brotli.h"
#include "support/media_type.h"
#include "support/url.h"

namespace quillmar {
namespace {

constexpr std::string_view kScheme = "shell://localhost";

// "/" + the path's components joined by "/"; "/" and "\" both separate, empty and "."
// components go.
std::string lookup_key(std::string_view path) {
  // `/a//./b\c` becomes `/a/b/c`. A `..` component stays in the key as plain text: the key is only
  // compared with the table's keys and never opens a file.
  std::string key;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

platform::SchemeResponse text_response(int status, std::string_view origin, std::string body) {
  platform::SchemeResponse r;
  r.status = status;
  r.headers.add("Content-Type", "text/plain");
  r.headers.add("Access-Control-Allow-Origin", std::string(origin));
  r.body = platform::Bytes(std::move(body));
  return r;
}

}  // namespace

AssetTable::AssetTable(std::span<const EmbeddedAsset> files) : files_(files.begin(), files.end()) {
  // find() searches by halving, so it depends on this order.
  std::sort(files_.begin(), files_.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
}

std::optional<std::string_view> AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(files_.begin(), files_.end(), key,
                             [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
  // lower_bound stops at the first key not less than `key`, which may be a different, later one.
  if (it == files_.end() || it->key != key) return std::nullopt;
  return it->compressed;
}

Result<Asset> AssetTable::get(std::string_view request_path) const {
  std::string_view trimmed = request_path;
  // `/` becomes empty here and `index.html` below; `/docs/` is looked up as `/docs`. One literal
  // slash goes, before decoding; lookup_key drops further ones.
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string path = percent_decode_lossy(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  const std::string key = lookup_key(path);

  std::optional<std::string_view> found;
  // The first hit wins. `/docs` tries `/docs`, `/docs.html`, `/docs/index.html` and then
  // `/index.html`, so the "not found" error needs a table without `/index.html`.
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if ((found = find(candidate))) break;
  }
  if (!found) return make_error("asset not found: " + path);

  auto bytes = brotli_decompress(*found);
  if (!bytes) return make_error("failed to decompress asset " + key + ": " + bytes.message());
  // No content security policy is configured, so every asset is served as stored.
  std::string mime(asset_mime_type(path, *bytes));
  return Asset{std::move(*bytes), std::move(mime), std::nullopt};
}

// An address that does not parse gives `null`, the text browsers send for an opaque origin.
std::string webview_origin_text(std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return "null";
  // The launcher's own schemes have no tuple origin in the URL standard, but the engine sends
  // "shell://localhost" as their pages' origin, and that is what their answers must allow.
  if (std::ranges::find(kCustomSchemes, parsed->scheme) != kCustomSchemes.end()) {
    return parsed->scheme + "://" + parsed->host_port();
  }
  return parsed->origin();
}

platform::SchemeResponse serve_asset_request(const AssetTable& assets, std::string_view origin_text,
                                             const platform::SchemeRequest& request) {
  std::string_view uri = request.uri;
  uri = uri.substr(0, uri.find_first_of("?#"));
  // An address outside the scheme's origin yields an empty path, which get() turns into
  // `index.html`.
  std::string_view path =
      uri.starts_with(kScheme) ? uri.substr(kScheme.size()) : std::string_view();

  auto asset = assets.get(path);
  if (!asset) return text_response(500, origin_text, asset.message());

  platform::SchemeResponse r;
  r.status = 200;
  r.headers.add("Access-Control-Allow-Origin", std::string(origin_text));
  r.headers.add("Content-Type", asset->mime_type);
  if (asset->csp) r.headers.add("Content-Security-Policy", *asset->csp);
  r.body = platform::Bytes(std::move(asset->bytes));
  return r;
}

}  // namespace quillmar
