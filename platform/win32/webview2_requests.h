// The launcher's custom schemes as WebView2 serves them: pages reach scheme X at
// http://X.localhost/, the engine hands each such request to us (web-resource requests under a
// filter), and the core sees it as X://localhost/..., the same form as on every system.
#pragma once

#include <objidl.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/win32/webview2_compat.h"
#include "support/result.h"

namespace quillmar::platform::win32 {

// The engine has no schemes of ours: a scheme X is reached as http://X.localhost/, and an address
// of the core's on another host H (scheme://H/, as the error page's shell://error/) as
// http://H.X.localhost/.

// The web-resource filters that catch every request to `scheme`: its own host, and the hosts
// under it.
std::wstring scheme_filter(std::string_view scheme);
std::wstring scheme_host_filter(std::string_view scheme);

struct SchemeAddress {
  std::string scheme;  // one of the schemes asked about
  std::string uri;     // scheme://host/path?query, host "localhost" or a single label
};
// Which of `schemes` a request URL belongs to, and its URI in the core's form; absent for any
// other address (another host, a port, https).
std::optional<SchemeAddress> scheme_address(std::string_view url,
                                            std::span<const std::string> schemes);
// The address the engine can load for one of the core's: scheme://H/rest becomes
// http://[H.]scheme.localhost/rest; any other address is answered as it is.
std::string engine_address(std::string_view url, std::span<const std::string> schemes);
// The core's form of a page's address from the engine, for a page on a host under one of our
// schemes (http://H.scheme.localhost/…: scheme://H/…); any other address as it is, the front end
// at http://shell.localhost/ among them, which pages and the access rules know by that name.
std::string core_address(std::string_view url, std::span<const std::string> schemes);
// The same for an Origin header's value (no path).
std::string core_origin(std::string_view origin, std::span<const std::string> schemes);

// The method, URI (as the engine gave it) and headers of a request; its body is read apart.
Result<SchemeRequest> read_request_head(ICoreWebView2WebResourceRequest* request);

// Reads a body from its stream, at most `burst` bytes per call so that a long body shares the
// main thread with everything else. Answers true when the body has ended (complete, over the
// collector's limit, or failed: the collector knows), false when there is more to read.
bool read_body_burst(IStream* stream, BodyCollector& body, size_t burst);

// The headers of a response as the engine takes them: "Name: value" lines joined by CR LF. A
// header whose name or value could break the list (line breaks, a colon in the name) is left out.
std::wstring response_header_text(const Headers& headers);
// The reason phrase that goes with an HTTP status, "OK" for 200; empty for one we do not know.
const wchar_t* reason_phrase(int status);

}  // namespace quillmar::platform::win32
