// The embedded front end and the shell scheme: look-up fallbacks, media types, headers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/assets.h"

namespace quillmar {
namespace {

// Opened in binary mode so that no platform translates line endings, which would spoil the byte
// comparison. A file that cannot be opened comes back as an empty string.
std::string source_file(const std::string& name) {
  std::ifstream in(std::string(QUILLMAR_SOURCE_DIR) + "/src/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The origin passed here is fixed; the tests expect it back in `Access-Control-Allow-Origin`.
platform::SchemeResponse get(const AssetTable& table, std::string uri, std::string method = "GET") {
  platform::SchemeRequest request;
  request.method = std::move(method);
  request.uri = std::move(uri);
  return serve_asset_request(table, "https://play.example:8443", request);
}

TEST(Assets, ServesEveryFileByteForByteWithItsType) {
  AssetTable table(embedded_frontend_files());
  struct Case {
    std::string uri, file, type;
  };
  // An unknown path gets the index page, but the media type still follows the requested name:
  // `missing.js` yields `index.html` as `text/javascript`, while `about` yields `text/html`.
  // Look-up is case-sensitive, so `MAIN.JS` is unknown too. Query, fragment and trailing slash are
  // dropped, and an encoded slash or backslash counts as a separator, so `assets%5Cshell-logo.svg`
  // finds the file under `assets/`.
  const Case cases[] = {
      {"shell://localhost/", "index.html", "text/html"},
      {"shell://localhost", "index.html", "text/html"},
      {"shell://localhost/main.js", "main.js", "text/javascript"},
      {"shell://localhost/styles.css", "styles.css", "text/css"},
      {"shell://localhost/assets/shell-logo.svg", "assets/shell-logo.svg", "image/svg+xml"},
      {"shell://localhost/assets/script-logo.svg", "assets/script-logo.svg", "image/svg+xml"},
      {"shell://localhost/index.html?x=1#top", "index.html", "text/html"},
      {"shell://localhost/main.js/", "main.js", "text/javascript"},
      {"shell://localhost/about", "index.html", "text/html"},
      {"shell://localhost/missing.js", "index.html", "text/javascript"},
      {"shell://localhost/%2Fmain.js", "main.js", "text/javascript"},
      {"shell://localhost/assets%5Cshell-logo.svg", "assets/shell-logo.svg", "image/svg+xml"},
      {"shell://localhost/MAIN.JS", "index.html", "text/html"},
      {"http://elsewhere/main.js", "index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto r = get(table, c.uri);
    EXPECT_EQ(r.status, 200) << c.uri;
    EXPECT_EQ(r.body.view(), source_file(c.file)) << c.uri;
    // Fatal on purpose, since the next line dereferences the pointer.
    ASSERT_NE(r.headers.find("Content-Type"), nullptr);
    EXPECT_EQ(*r.headers.find("Content-Type"), c.type) << c.uri;
    EXPECT_EQ(*r.headers.find("Access-Control-Allow-Origin"), "https://play.example:8443");
    EXPECT_EQ(r.headers.find("Content-Security-Policy"), nullptr);
  }
}

TEST(Assets, AnyMethodIsAnsweredAlike) {
  AssetTable table(embedded_frontend_files());
  EXPECT_EQ(get(table, "shell://localhost/main.js", "POST").body.view(), source_file("main.js"));
}

TEST(Assets, TableWithoutAnIndexReportsTheMissingPath) {
  // The content is borrowed from the first embedded file and does not matter: what counts is that
  // the table has no `/index.html` to fall back to.
  const EmbeddedAsset only[] = {{"/main.js", embedded_frontend_files()[0].compressed}};
  AssetTable table(only);
  auto r = get(table, "shell://localhost/nothing/here/");
  EXPECT_EQ(r.status, 500);
  // The path is reported without its outer slashes: `/nothing/here/` becomes `nothing/here`.
  EXPECT_EQ(r.body.view(), "asset not found: nothing/here");
  EXPECT_EQ(*r.headers.find("Content-Type"), "text/plain");
  // The error answer carries the origin header as well as the successful ones.
  EXPECT_EQ(*r.headers.find("Access-Control-Allow-Origin"), "https://play.example:8443");
}

TEST(Assets, CorruptStoredBytesFailInsteadOfServingGarbage) {
  // The entry is stored under the index path so that look-up succeeds and the 500 can come from
  // decompression alone.
  const EmbeddedAsset broken[] = {{"/index.html", "not brotli at all"}};
  AssetTable table(broken);
  EXPECT_EQ(get(table, "shell://localhost/").status, 500);
}

TEST(Assets, OriginTextOfAWebView) {
  // An explicit port is kept, while path and query are cut off. The custom `shell` scheme gets a
  // real origin too; a `data:` URL or text that does not parse gives the literal text `null`.
  EXPECT_EQ(webview_origin_text("https://127.0.0.1:8443/QUILLMAR.html?mp=1"),
            "https://127.0.0.1:8443");
  EXPECT_EQ(webview_origin_text("https://play.quillmar.com/QUILLMAR.html?mp=1"),
            "https://play.quillmar.com");
  EXPECT_EQ(webview_origin_text("shell://localhost/"), "shell://localhost");
  EXPECT_EQ(webview_origin_text("http://shell.localhost/"), "http://shell.localhost");
  EXPECT_EQ(webview_origin_text("data:text/html,hi"), "null");
  EXPECT_EQ(webview_origin_text("not a url"), "null");
}

}  // namespace
}  // namespace quillmar
