/*
 * Translates addresses between the engine's http form and the core's scheme form, and moves
 * requests and response headers across the same border. scheme_address recognises an engine
 * address; core_address builds on it and core_origin on core_address, while engine_address goes
 * the other way. A request is served by reading its head, matching its URI, then calling
 * read_body_burst until it answers true if the body is wanted. No state is kept here between
 * calls: the stream and the collector, both held by the caller, carry a body's progress.
 */
#include "platform/win32/webview2_requests.h"

#include <objbase.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/win32/com_ptr.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Text the engine hands out is ours to free with CoTaskMemFree.
struct CoTaskFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskFree>;

// Takes ownership at once, so the engine's text is freed even if the conversion throws; null
// becomes an empty string.
std::string take(wchar_t* raw) {
  CoTaskText text(raw);
  return text ? narrow(text.get()) : std::string();
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  // The length test must come first: std::equal walks the whole prefix and would run past the end
  // of a shorter text.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

std::string hresult_text(HRESULT hr) {
  return system_message(static_cast<unsigned long>(hr));
}

}  // namespace

std::wstring scheme_filter(std::string_view scheme) {
  return L"http://" + widen(scheme) + L".localhost/*";
}

std::wstring scheme_host_filter(std::string_view scheme) {
  return L"http://*." + widen(scheme) + L".localhost/*";
}

namespace {

// One DNS label: what a host of the core's addresses may be under our schemes' hosts.
bool is_label(std::string_view text) {
  // A dot is not accepted, so a host has at most one level under the scheme's. Spelled-out ranges
  // keep the test independent of the locale.
  return !text.empty() && text.size() <= 63 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace

std::optional<SchemeAddress> scheme_address(std::string_view url,
                                            std::span<const std::string> schemes) {
  constexpr std::string_view kHttp = "http://";
  constexpr std::string_view kHost = ".localhost";
  if (!starts_with_nocase(url, kHttp)) return std::nullopt;
  const std::string_view after = url.substr(kHttp.size());
  // Only a host: a port or user info makes it another address.
  const std::string_view authority = after.substr(0, after.find_first_of("/?#"));
  std::string_view rest = after.substr(authority.size());
  for (const std::string& scheme : schemes) {
    const std::string host = scheme + std::string(kHost);
    std::string core_host;
    if (authority.size() == host.size() && starts_with_nocase(authority, host)) {
      core_host = "localhost";
    } else if (authority.size() > host.size() + 1 &&
               starts_with_nocase(authority.substr(authority.size() - host.size() - 1),
                                  "." + host) &&
               is_label(authority.substr(0, authority.size() - host.size() - 1))) {
      core_host = lower(authority.substr(0, authority.size() - host.size() - 1));
    } else {
      continue;
    }
    std::string uri = scheme + "://" + core_host;
    if (rest.empty() || rest.front() != '/') uri += '/';
    uri.append(rest);
    return SchemeAddress{scheme, std::move(uri)};
  }
  return std::nullopt;
}

std::string engine_address(std::string_view url, std::span<const std::string> schemes) {
  for (const std::string& scheme : schemes) {
    const std::string prefix = scheme + "://";
    if (!starts_with_nocase(url, prefix)) continue;
    const std::string_view after = url.substr(prefix.size());
    const std::string_view host = after.substr(0, after.find_first_of("/?#"));
    const std::string_view rest = after.substr(host.size());
    std::string out = "http://";
    if (lower(host) != "localhost") {
      if (!is_label(host)) return std::string(url);  // no form for it: the engine fails it
      out += lower(host) + '.';
    }
    out += scheme + ".localhost";
    if (rest.empty() || rest.front() != '/') out += '/';
    out.append(rest);
    return out;
  }
  return std::string(url);
}

std::string core_address(std::string_view url, std::span<const std::string> schemes) {
  auto address = scheme_address(url, schemes);
  // An address on the scheme's own host comes back exactly as given, not rebuilt, so its spelling
  // is kept too.
  if (!address || address->uri.starts_with(address->scheme + "://localhost/")) {
    return std::string(url);
  }
  return address->uri;
}

std::string core_origin(std::string_view origin, std::span<const std::string> schemes) {
  if (origin.find_first_of("/?#", std::string_view("http://").size()) != std::string_view::npos) {
    return std::string(origin);  // not an origin
  }
  std::string address = core_address(std::string(origin) + "/", schemes);
  if (address.size() == origin.size() + 1) return std::string(origin);  // not ours
  address.pop_back();
  return address;
}

Result<SchemeRequest> read_request_head(ICoreWebView2WebResourceRequest* request) {
  SchemeRequest head;
  wchar_t* text = nullptr;
  if (HRESULT hr = request->get_Method(&text); FAILED(hr)) {
    return make_error("failed to read the request method: " + hresult_text(hr));
  }
  head.method = take(text);
  text = nullptr;
  if (HRESULT hr = request->get_Uri(&text); FAILED(hr)) {
    return make_error("failed to read the request URL: " + hresult_text(hr));
  }
  head.uri = take(text);

  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (HRESULT hr = request->get_Headers(headers.put()); FAILED(hr) || !headers) {
    return make_error("failed to read the request headers: " + hresult_text(hr));
  }
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
  if (HRESULT hr = headers->GetIterator(it.put()); FAILED(hr) || !it) {
    return make_error("failed to read the request headers: " + hresult_text(hr));
  }
  BOOL has = FALSE;
  // A failure here or in MoveNext ends the loop and keeps the headers read so far; only a failure
  // to read a current header fails the whole head.
  while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
    wchar_t* name = nullptr;
    wchar_t* value = nullptr;
    if (HRESULT hr = it->GetCurrentHeader(&name, &value); FAILED(hr)) {
      // Frees whichever of the two strings was handed out before the failure; null is skipped.
      CoTaskText drop_name(name), drop_value(value);
      return make_error("failed to read the request headers: " + hresult_text(hr));
    }
    std::string n = take(name);
    head.headers.add(std::move(n), take(value));
    BOOL more = FALSE;
    if (FAILED(it->MoveNext(&more)) || !more) break;
  }
  return head;
}

bool read_body_burst(IStream* stream, BodyCollector& body, size_t burst) {
  if (!stream) return true;  // no content: an empty body
  std::array<char, 64 * 1024> piece;
  // The count is checked between reads, so a call may pass `burst` by less than one 64 KiB piece.
  // With a burst of 1 MiB, 16 full pieces end the call, and the next one goes on from the stream's
  // position.
  for (size_t read_so_far = 0; read_so_far < burst;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(piece.data(), static_cast<ULONG>(piece.size()), &got);
    if (FAILED(hr)) {
      body.fail(hresult_text(hr));
      return true;
    }
    if (got == 0) return true;  // the end
    // The collector takes no more, so the rest of the stream is left unread and the body counts as
    // ended.
    if (!body.append({piece.data(), got})) return true;
    read_so_far += got;
  }
  return false;
}

std::wstring response_header_text(const Headers& headers) {
  // A zero character is refused along with line breaks because the text is later passed as a C
  // string, which would end there and lose the headers after it.
  auto breaks_list = [](std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos ||
           s.find('\0') != std::string_view::npos;
  };
  std::wstring out;
  for (const auto& [name, value] : headers.items()) {
    if (name.empty() || breaks_list(name) || breaks_list(value) ||
        name.find(':') != std::string::npos) {
      continue;
    }
    // The separator goes before each header but the first one kept, so a skipped header leaves no
    // blank line and the text has no trailing CR LF.
    if (!out.empty()) out += L"\r\n";
    out += widen(name) + L": " + widen(value);
  }
  return out;
}

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 204:
      return L"No Content";
    case 206:
      return L"Partial Content";
    case 301:
      return L"Moved Permanently";
    case 302:
      return L"Found";
    case 304:
      return L"Not Modified";
    case 400:
      return L"Bad Request";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 416:
      return L"Range Not Satisfiable";
    case 500:
      return L"Internal Server Error";
    case 503:
      return L"Service Unavailable";
    default:
      // Empty rather than null, so the result can be passed on as text without a check.
      return L"";
  }
}

}  // namespace quillmar::platform::win32
