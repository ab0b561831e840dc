// The launcher's own error page, shown in a window instead of a page that failed: what happened
// in plain words, Retry and Quit. It is served on the `shell` scheme under its own origin, which
// the origin test counts as no local page, so the access tables grant it nothing; the page gets
// no bridge scripts either. Its one way to the launcher is a POST of /retry or /quit to its own
// origin, accepted only while the requesting web view shows the error page (see
// is_error_page_action).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/platform.h"

namespace quillmar {

class AssetTable;

// Where the error page lives: an origin of the front end's scheme that is not the front end's.
inline constexpr std::string_view kErrorPageOrigin = "shell://error";
inline constexpr std::string_view kErrorPageUrl = "shell://error/";

// Whether `url` is a document of the error page.
bool is_error_page_url(std::string_view url);

// What went wrong, as the page explains it.
struct PageTrouble {
  std::string url;                              // the page that could not be shown
  std::optional<platform::LoadFailure> load;    // it failed to load ...
  std::optional<platform::WebProcessEnd> gone;  // ... or its process kept going away
  int times = 0;                                // how often it went, for `gone`
};

struct ErrorPageText {
  std::string title;
  std::string message;
  std::string detail;  // the engine's words, small print
};

// The plain words for `trouble`.
ErrorPageText describe(const PageTrouble& trouble);

// The page, with the values inserted as escaped HTML text. `retry_in_seconds` is absent when
// the launcher does not try again by itself.
std::string render_error_page(const ErrorPageText& text, std::optional<int> retry_in_seconds);

enum class ErrorPageAction { Retry, Quit };

// The narrow rule of the error page: a POST of exactly /retry or /quit on the error page's
// origin, from a web view whose current document is the error page, carrying no Origin header
// or the error page's own.
std::optional<ErrorPageAction> error_page_action(const platform::SchemeRequest& request,
                                                 std::string_view webview_url);

// Answers a GET of the error page's origin: the page, its style and script, the front end's
// style sheet and logo (the page looks like the launcher's own); 404 for anything else.
platform::SchemeResponse serve_error_page_file(const AssetTable& front_end,
                                               const platform::SchemeRequest& request,
                                               const std::string& rendered_page);

}  // namespace quillmar
