// The embedded local front end and the `shell` scheme that serves it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/embedded_assets.h"
#include "platform/http.h"
#include "support/result.h"

namespace quillmar {

struct Asset {
  std::string bytes;  // decompressed
  std::string mime_type;
  std::optional<std::string> csp;
};

class AssetTable {
 public:
  explicit AssetTable(std::span<const EmbeddedAsset> files);
  // The compressed bytes under exactly `key`, if present.
  std::optional<std::string_view> find(std::string_view key) const;
  // Finds the asset for a request path, with the fallbacks "<key>.html", "<key>/index.html"
  // and "/index.html"; the media type follows the requested path, not the key found.
  Result<Asset> get(std::string_view path) const;

 private:
  std::vector<EmbeddedAsset> files_;  // sorted by key
};

// The origin text that a web view's pages have, from its configured URL.
std::string webview_origin_text(std::string_view url);

// Answers one `shell` scheme request: any method, query and fragment ignored.
platform::SchemeResponse serve_asset_request(const AssetTable& assets, std::string_view origin_text,
                                             const platform::SchemeRequest& request);

}  // namespace quillmar
