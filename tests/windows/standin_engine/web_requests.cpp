// The engine's side of a request through the web-resource filters: the request (method, address,
// headers, body as a stream), the event's arguments with their deferral, the response the
// launcher makes through the environment, and the streams given as bodies.
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string_view>

#include "tests/windows/standin_engine/engine.h"
#include "tests/windows/standin_engine/web_requests.h"

namespace standin {
namespace {

using Header = std::pair<std::wstring, std::wstring>;

// Walks its own copy of the header list, so at_ is the one thing that changes. Once at_ reaches
// items_.size() there is no current header, and the iterator stays there.
class HeaderIterator final : public Com<StubICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(std::vector<Header> items)
      : Com({&IID_ICoreWebView2HttpHeadersCollectionIterator}), items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= items_.size()) return kOutOfBounds;
    // The name is copied out first; if that fails the value is not tried and the caller gets the
    // copy's error.
    if (HRESULT hr = copy_out(items_[at_].first, name); FAILED(hr)) return hr;
    return copy_out(items_[at_].second, value);
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < items_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    // The guard keeps at_ from passing the end: with two headers it goes 0, 1, 2, and further
    // calls leave it at 2 and answer FALSE.
    if (at_ < items_.size()) ++at_;
    *has = at_ < items_.size();
    return S_OK;
  }

 private:
  std::vector<Header> items_;
  size_t at_ = 0;
};

class RequestHeaders final : public Com<StubICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(std::vector<Header> items)
      : Com({&IID_ICoreWebView2HttpRequestHeaders}), items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** out) override {
    // A new iterator with its own copy of the list for each call, so two walks over the same
    // headers do not share a position.
    return hand_out(make<HeaderIterator>(items_), out);
  }
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    for (const auto& [n, v] : items_) {
      // Header names compare without regard to case, and with duplicates the first one in the list
      // is answered.
      if (_wcsicmp(n.c_str(), name) == 0) return copy_out(v, value);
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* has) override {
    *has = std::any_of(items_.begin(), items_.end(),
                       [&](const Header& h) { return _wcsicmp(h.first.c_str(), name) == 0; });
    return S_OK;
  }

 private:
  std::vector<Header> items_;
};

// A view of the shared exchange, not a snapshot: each getter reads the exchange at the time of the
// call, and the shared pointer keeps it alive as long as this object lives.
class Request final : public Com<StubICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::shared_ptr<Exchange> exchange)
      : Com({&IID_ICoreWebView2WebResourceRequest}), exchange_(std::move(exchange)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(exchange_->uri, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    return copy_out(exchange_->method, method);
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = exchange_->body.get();
    // An out pointer carries a reference the caller must release. A request without a body answers
    // null with S_OK, so there is nothing to count.
    if (*content) (*content)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    return hand_out(make<RequestHeaders>(exchange_->headers), headers);
  }

 private:
  std::shared_ptr<Exchange> exchange_;
};

}  // namespace

// What the launcher's answer holds; the environment makes it.
Response::Response(ComPtr<IStream> content, int status, std::wstring reason, std::wstring headers)
    : Com({&IID_ICoreWebView2WebResourceResponse}),
      content(std::move(content)),
      status(status),
      reason(std::move(reason)),
      headers(std::move(headers)) {}

namespace {

class Deferral final : public Com<StubICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> on_complete)
      : Com({&IID_ICoreWebView2Deferral}), on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (!on_complete_) return kIllegalMethodCall;  // completed once already
    // The callback is moved out and the member cleared before it runs, so a second Complete, even
    // one made from inside the callback, is refused. The explicit null is needed because a
    // moved-from std::function may still hold something.
    auto once = std::move(on_complete_);
    on_complete_ = nullptr;
    once();
    return S_OK;
  }

 private:
  std::function<void()> on_complete_;
};

// The arguments of one event. The handler may put a response and take one deferral; Engine::send
// has take_response copy the answer into the exchange, at once without a deferral or from the
// deferral's Complete with one.
class RequestedArgs final : public Com<StubICoreWebView2WebResourceRequestedEventArgs> {
 public:
  RequestedArgs(std::shared_ptr<Exchange> exchange, std::function<void()> on_complete)
      : Com({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
        exchange_(exchange),
        request_(make<Request>(std::move(exchange)).get()),
        on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    *response = response_.get();
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // The last response put wins, and a null one leaves the request unanswered, since
    // take_response returns early on it.
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (deferred_) return kIllegalMethodCall;
    // Stays set after the deferral completes, so deferred() tells whether one was ever taken, not
    // whether it is still open.
    deferred_ = true;
    return hand_out(make<Deferral>(on_complete_), deferral);
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    return S_OK;
  }
  bool deferred() const { return deferred_; }
  // Reads the launcher's answer into the exchange.
  void take_response() {
    if (!response_) return;
    exchange_->answered = true;
    // static_cast checks nothing, so the object put here has to be a Response, the type made for
    // the launcher through the environment.
    auto* made = static_cast<Response*>(response_.get());
    exchange_->status = made->status;
    exchange_->reason = made->reason;
    exchange_->response_headers = parse_header_text(utf8(made->headers));
    exchange_->response_body = read_all(made->content.get());
  }

 private:
  // Must stay declared before request_: members are initialised in this order, and the constructor
  // copies the exchange here before it moves the parameter into the request.
  std::shared_ptr<Exchange> exchange_;
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  std::function<void()> on_complete_;
  bool deferred_ = false;
};

}  // namespace

// Splits at CR LF, then at the first colon, so a value may hold colons itself: "X-Time: 10:30"
// gives "X-Time" and "10:30". A line without a colon is dropped.
std::vector<std::pair<std::string, std::string>> parse_header_text(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      out.emplace_back(line.substr(0, colon), line.substr(value));
    }
    // Steps over the CR LF. After the last line end is text.size(), so at passes it and the loop
    // stops.
    at = end + 2;
  }
  return out;
}

// Reads until a call fails or gives no bytes; a short read is not taken as the end. A failure is
// not reported: the caller gets the bytes that came before it.
std::string read_all(IStream* stream) {
  std::string out;
  if (!stream) return out;
  char piece[64 * 1024];
  for (;;) {
    ULONG got = 0;
    if (FAILED(stream->Read(piece, sizeof piece, &got)) || got == 0) break;
    out.append(piece, got);
  }
  return out;
}

std::string Exchange::header(std::string_view name) const {
  for (const auto& [n, v] : response_headers) {
    // The lengths are compared first, so a name that is merely a prefix of the other does not
    // match, and because a string_view need not end in a null.
    if (n.size() == name.size() && _strnicmp(n.c_str(), name.data(), n.size()) == 0) return v;
  }
  return {};
}

namespace {

// The engine's filter patterns: "*" stands for any run of characters, the rest is literal
// (letters matched without regard to case, as addresses' schemes and hosts are).
bool matches(std::wstring_view pattern, std::wstring_view text) {
  // A used-up pattern matches only a used-up text, which ties the pattern to both ends of the
  // address.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == L'*') {
    // Tries each length for the star, from nothing to the whole rest. "*c" on "bc": taking nothing
    // compares c with b and fails, taking b leaves c and matches.
    for (size_t skip = 0; skip <= text.size(); ++skip) {
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && towlower(pattern.front()) == towlower(text.front()) &&
         matches(pattern.substr(1), text.substr(1));
}

}  // namespace

bool Engine::caught_by_filter(const std::wstring& uri) const {
  return std::any_of(filters.begin(), filters.end(),
                     [&](const std::wstring& filter) { return matches(filter, uri); });
}

void Engine::send(std::shared_ptr<Exchange> exchange, std::function<void()> done) {
  if (closed || !caught_by_filter(exchange->uri)) {
    // The exchange is left unanswered, and done still runs on a later turn, not inside this call.
    tasks.post(std::move(done));  // the engine would go to the network: not answered here
    return;
  }
  auto args_slot = std::make_shared<RequestedArgs*>(nullptr);
  std::weak_ptr<Engine> weak = weak_from_this();
  auto finish = std::make_shared<std::function<void()>>(std::move(done));
  // The callback holds the engine weakly and the arguments by a plain pointer in the slot, so a
  // deferral the launcher keeps owns neither. A Complete after the engine has gone does nothing.
  auto args = make<RequestedArgs>(exchange, [weak, args_slot, finish] {
    auto engine = weak.lock();
    if (!engine || !*args_slot) return;
    (*args_slot)->take_response();
    // The page sees its answer after the launcher's call has returned.
    engine->tasks.post(*finish);
  });
  *args_slot = args.get();
  // The arguments live until the answer is read: the slot is cleared with them.
  auto keep = std::make_shared<ComPtr<RequestedArgs>>(args);
  // The slot is filled before this call because the handler may complete its deferral before it
  // returns.
  resource_requested.raise(view,
                           static_cast<ICoreWebView2WebResourceRequestedEventArgs*>(args.get()));
  // A deferral completed inside the handler still counts as deferred: its Complete has read the
  // answer and posted done, and doing so here as well would run done twice.
  if (!args->deferred()) {
    args->take_response();
    *args_slot = nullptr;
    tasks.post(*finish);
    return;
  }
  // Held until completed; released with the engine otherwise.
  held_requests.push_back(std::move(keep));
}

namespace {

// A read-only stream over bytes made on demand (zeros), or failing part-way.
class MadeStream final : public Com<StubIStream> {
 public:
  MadeStream(ULONGLONG size, ULONGLONG fail_after, HRESULT error)
      : Com({&IID_IStream, &IID_ISequentialStream}),
        size_(size),
        fail_after_(fail_after),
        error_(error) {}
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* got) override {
    if (at_ >= fail_after_) {
      if (got) *got = 0;
      return error_;
    }
    // at_ never passes either limit, so the subtraction cannot wrap. With size 10, reads of 4 give
    // 4, 4, 2 and then 0 bytes, the last two with S_FALSE.
    const ULONGLONG left = std::min(size_, fail_after_) - at_;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(count, left));
    std::memset(into, 'x', n);
    at_ += n;
    if (got) *got = n;
    return n < count ? S_FALSE : S_OK;
  }

 private:
  ULONGLONG size_;
  ULONGLONG fail_after_;
  HRESULT error_;
  ULONGLONG at_ = 0;
};

}  // namespace

ComPtr<IStream> memory_stream(std::string_view bytes) {
  // The stream keeps its own copy of the bytes, so the view need not outlive the call. It arrives
  // with a reference already owned by the caller, hence adopt.
  return ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                                  static_cast<UINT>(bytes.size())));
}

ComPtr<IStream> generated_stream(ULONGLONG size) {
  // The failing point lies at the largest value, so the size alone ends this stream.
  auto made = make<MadeStream>(size, ~0ULL, S_OK);
  return ComPtr<IStream>(made.get());
}

ComPtr<IStream> failing_stream(ULONG good, HRESULT error) {
  // Here the size is the limit out of reach: with good 3, a read of 8 gives 3 bytes and the next
  // gives the error.
  auto made = make<MadeStream>(~0ULL, good, error);
  return ComPtr<IStream>(made.get());
}

}  // namespace standin
