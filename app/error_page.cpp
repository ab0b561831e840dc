/*
 * Produces the launcher's error page and answers its requests. A failure is first turned into
 * plain words by describe, then render_error_page puts these into the embedded template, and
 * serve_error_page_file hands out the finished page with its style, script and logo. Button
 * presses come back as POST requests, which error_page_action turns into Retry or Quit after
 * checking where they come from. Text stays unescaped until rendering, so the rendering step is
 * where escaping has to happen. Nothing is kept between calls: the caller holds the rendered page
 * and passes it in.
 */
#include "app/error_page.h"

#include <fmt/format.h>

#include "app/assets.h"
#include "support/url.h"

namespace quillmar {
namespace embedded_error_page {
extern const std::string_view index_html;
extern const std::string_view error_page_css;
extern const std::string_view error_page_js;
}  // namespace embedded_error_page

namespace {

// Reads the input once, character by character, so the ampersand of an entity it has just written
// is not escaped again. Both kinds of quote are covered, so a value can also stand inside a quoted
// attribute.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The host the player knows the page by, or the address when it has none.
std::string host_of(std::string_view url) {
  // Text that does not parse, or has no host, is shown as it stands; only an empty address gets
  // the general wording. The result may therefore hold markup characters and relies on the
  // escaping in render_error_page.
  auto parsed = parse_url(url);
  if (parsed && parsed->host && !parsed->host->empty()) return parsed->hostname();
  return url.empty() ? std::string("the game server") : std::string(url);
}

// The uri must begin with the error page's origin: the prefix is cut by length without being
// compared, and substr throws if the text is shorter. The origin followed by /retry?x=1 gives
// /retry, and the bare origin gives an empty path.
std::string_view path_of(std::string_view uri) {
  std::string_view rest = uri.substr(kErrorPageOrigin.size());
  return rest.substr(0, rest.find_first_of("?#"));
}

platform::SchemeResponse file_response(int status, std::string_view type, platform::Bytes body) {
  platform::SchemeResponse response;
  response.status = status;
  response.headers.add("Content-Type", std::string(type));
  // Its own pages only: nothing here is for other origins to read or frame.
  response.headers.add("Cache-Control", "no-store");
  response.body = std::move(body);
  return response;
}

}  // namespace

// The prefix alone is not enough: a host named "errors" begins with the same text. The next
// character must be a slash, or the address must end there.
bool is_error_page_url(std::string_view url) {
  return url.starts_with(kErrorPageOrigin) &&
         (url.size() == kErrorPageOrigin.size() || url[kErrorPageOrigin.size()] == '/');
}

ErrorPageText describe(const PageTrouble& trouble) {
  const std::string host = host_of(trouble.url);
  ErrorPageText text;
  // A process that went away takes precedence: if load is set as well, it is ignored.
  if (trouble.gone) {
    text.title = "The game stopped unexpectedly";
    text.message = fmt::format(
        "The game's page stopped working {} times in a short while, so the launcher stopped "
        "reloading it. Press Retry to start it again.",
        trouble.times);
    text.detail = *trouble.gone == platform::WebProcessEnd::OutOfMemory
                      ? "The page used more memory than the system allows."
                      : "";
    return text;
  }
  using Kind = platform::LoadFailureKind;
  // With neither cause set, a default LoadFailure is explained, so the page still has something to
  // show.
  const platform::LoadFailure failure = trouble.load.value_or(platform::LoadFailure{});
  // Each case sets both title and message. There is no default branch, so a kind added without a
  // case would leave both empty.
  switch (failure.kind) {
    case Kind::HostNotFound:
      text.title = "Can't find the game server";
      text.message = fmt::format(
          "The launcher could not find {}. Check that this computer is connected to the "
          "internet.",
          host);
      break;
    case Kind::ConnectionRefused:
      text.title = "The game server is not answering";
      text.message = fmt::format(
          "{} refused the connection. The game may be down for maintenance; it usually comes "
          "back soon.",
          host);
      break;
    case Kind::Unreachable:
      text.title = "Can't reach the game server";
      text.message =
          fmt::format("This computer could not reach {}. Check your internet connection.", host);
      break;
    case Kind::TimedOut:
      text.title = "The game server is taking too long";
      text.message = fmt::format(
          "{} did not answer in time. It may be busy, or the connection may be slow.", host);
      break;
    case Kind::ServerError:
      text.title = "The game server has a problem";
      text.message =
          fmt::format("{} answered with an error (HTTP {}). This is usually over in a few minutes.",
                      host, failure.http_status);
      break;
    case Kind::Tls:
      text.title = "The connection is not secure";
      text.message = fmt::format(
          "The launcher could not make sure that it is talking to the real {}, so it will not "
          "connect: your account and data stay safe. If this keeps happening, the network you "
          "are on may be interfering with secure connections.",
          host);
      break;
    case Kind::Other:
      text.title = "The game could not be loaded";
      text.message = fmt::format("Something went wrong while loading the game from {}.", host);
      break;
  }
  // Shared by all load failures, and passed on as received; it is escaped when the page is
  // rendered.
  text.detail = failure.detail;
  return text;
}

std::string render_error_page(const ErrorPageText& text, std::optional<int> retry_in_seconds) {
  std::string page(embedded_error_page::index_html);
  const std::string hint = retry_in_seconds
                               ? fmt::format("Trying again in {} s…", *retry_in_seconds)
                               : std::string("Press Retry to load the game again.");
  // For 5 seconds the hint reads "Trying again in 5 s…" and retry_in becomes "5"; without a delay
  // retry_in is empty. It skips escaping because it can hold nothing but a number.
  const std::pair<std::string_view, std::string> values[] = {
      {"{{title}}", escape_html(text.title)},
      {"{{message}}", escape_html(text.message)},
      {"{{detail}}", escape_html(text.detail)},
      {"{{retry_hint}}", escape_html(hint)},
      {"{{retry_in}}", retry_in_seconds ? std::to_string(*retry_in_seconds) : std::string()},
  };
  for (const auto& [placeholder, value] : values) {
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // is not expanded again and the loop ends.
    for (size_t at = page.find(placeholder); at != std::string::npos;
         at = page.find(placeholder, at + value.size())) {
      page.replace(at, placeholder.size(), value);
    }
  }
  return page;
}

std::optional<ErrorPageAction> error_page_action(const platform::SchemeRequest& request,
                                                 std::string_view webview_url) {
  // This test also makes the path_of call below valid, since it proves that the uri starts with
  // the origin.
  if (request.method != "POST" || !is_error_page_url(request.uri)) return std::nullopt;
  // The request's own address can be named by any page, so the document the web view currently
  // shows has to be the error page too.
  if (!is_error_page_url(webview_url)) return std::nullopt;
  // A missing Origin header is accepted; one that is present must match exactly, so "null" is
  // refused.
  if (const std::string* origin = request.headers.find("Origin");
      origin && *origin != kErrorPageOrigin) {
    return std::nullopt;
  }
  const std::string_view path = path_of(request.uri);
  if (path == "/retry") return ErrorPageAction::Retry;
  if (path == "/quit") return ErrorPageAction::Quit;
  return std::nullopt;
}

platform::SchemeResponse serve_error_page_file(const AssetTable& front_end,
                                               const platform::SchemeRequest& request,
                                               const std::string& rendered_page) {
  // Unlike error_page_action, nothing here checks the origin first, so the caller must pass only
  // requests for the error page's origin.
  const std::string_view path = path_of(request.uri);
  if (request.method == "GET") {
    // The bare origin leaves an empty path and gets the page as well.
    if (path.empty() || path == "/" || path == "/index.html") {
      return file_response(200, "text/html", platform::Bytes(rendered_page));
    }
    if (path == "/error_page.css")
      return file_response(200, "text/css",
                           platform::Bytes::borrow(embedded_error_page::error_page_css));
    if (path == "/error_page.js")
      return file_response(200, "text/javascript",
                           platform::Bytes::borrow(embedded_error_page::error_page_js));
    // The front end's look: its style sheet and logo.
    if (path == "/styles.css" || path == "/assets/shell-logo.svg") {
      // If the front end lacks the file, control falls through to the 404 below, where methods
      // other than GET also end.
      if (auto asset = front_end.get(path)) {
        return file_response(200, asset->mime_type, platform::Bytes(std::move(asset->bytes)));
      }
    }
  }
  return file_response(404, "text/plain", platform::Bytes(std::string("not found")));
}

}  // namespace quillmar
