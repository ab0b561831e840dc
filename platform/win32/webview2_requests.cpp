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

std::string take(wchar_t* raw) {
  CoTaskText text(raw);
  return text ? narrow(text.get()) : std::string();
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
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

std::optional<SchemeAddress> scheme_address(std::string_view url,
                                            std::span<const std::string> schemes) {
  constexpr std::string_view kHttp = "http://";
  constexpr std::string_view kHost = ".localhost";
  if (!starts_with_nocase(url, kHttp)) return std::nullopt;
  const std::string_view after = url.substr(kHttp.size());
  for (const std::string& scheme : schemes) {
    const std::string host = scheme + std::string(kHost);
    if (!starts_with_nocase(after, host)) continue;
    std::string_view rest = after.substr(host.size());
    // Only the host itself: a port, user info or a longer host name is another address.
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') {
      continue;
    }
    std::string uri = scheme + "://localhost";
    if (rest.empty() || rest.front() != '/') uri += '/';
    uri.append(rest);
    return SchemeAddress{scheme, std::move(uri)};
  }
  return std::nullopt;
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
  while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
    wchar_t* name = nullptr;
    wchar_t* value = nullptr;
    if (HRESULT hr = it->GetCurrentHeader(&name, &value); FAILED(hr)) {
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
  for (size_t read_so_far = 0; read_so_far < burst;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(piece.data(), static_cast<ULONG>(piece.size()), &got);
    if (FAILED(hr)) {
      body.fail(hresult_text(hr));
      return true;
    }
    if (got == 0) return true;  // the end
    if (!body.append({piece.data(), got})) return true;
    read_so_far += got;
  }
  return false;
}

std::wstring response_header_text(const Headers& headers) {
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
      return L"";
  }
}

}  // namespace quillmar::platform::win32
