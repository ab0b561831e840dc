#include "platform/win32/webview2_scheme_bridge.h"

#include <windows.h>

#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/win32/webview2_requests.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

constexpr size_t kBurst = 1024 * 1024;

// The engine's request, held until it is answered once. The engine's objects live on the main
// thread: an answer given, or a responder dropped, on another thread is carried there first.
class PendingRequest {
 public:
  PendingRequest(EventLoop& loop, ComPtr<ICoreWebView2Environment> environment,
                 ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                 ComPtr<ICoreWebView2Deferral> deferral)
      : loop_(loop),
        thread_(GetCurrentThreadId()),
        engine_(std::make_shared<Engine>(
            Engine{std::move(environment), std::move(args), std::move(deferral), false})) {}
  ~PendingRequest() {
    if (given_) return;
    SchemeResponse failed;
    failed.status = 500;
    answer(std::move(failed));
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void answer(SchemeResponse response) {
    if (given_.exchange(true)) return;
    if (GetCurrentThreadId() == thread_) {
      deliver(*engine_, std::move(response));
      return;
    }
    loop_.post([engine = engine_, response = std::move(response)]() mutable {
      deliver(*engine, std::move(response));
    });
  }

 private:
  struct Engine {
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
    bool answered;
  };

  static void deliver(Engine& engine, SchemeResponse response) {
    if (engine.answered) return;
    engine.answered = true;
    // The engine reads the body from a stream of its own copy.
    const std::string_view body = response.body.view();
    ComPtr<IStream> content = ComPtr<IStream>::adopt(SHCreateMemStream(
        reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> made;
    const std::wstring headers = response_header_text(response.headers);
    HRESULT hr = engine.environment->CreateWebResourceResponse(content.get(), response.status,
                                                               reason_phrase(response.status),
                                                               headers.c_str(), made.put());
    if (SUCCEEDED(hr)) hr = engine.args->put_Response(made.get());
    if (FAILED(hr)) {
      std::fprintf(stderr, "quillmar: could not answer a request: %s\n",
                   system_message(static_cast<unsigned long>(hr)).c_str());
    }
    if (engine.deferral) engine.deferral->Complete();
  }

  EventLoop& loop_;
  DWORD thread_;
  std::atomic<bool> given_{false};  // on whichever thread answers
  std::shared_ptr<Engine> engine_;
};

struct BodyRead {
  ComPtr<IStream> stream;
  SchemeRequest request;
  BodyCollector body;
  std::function<void(SchemeRequest)> on_body;
};

void hand_over(std::unique_ptr<BodyRead> read) {
  read->body.finish(read->request);
  auto on_body = std::move(read->on_body);
  on_body(std::move(read->request));
}

void read_on(EventLoop& loop, std::unique_ptr<BodyRead> read) {
  if (read_body_burst(read->stream.get(), read->body, kBurst)) {
    hand_over(std::move(read));
    return;
  }
  // The rest on a later turn of the loop, behind whatever else waits there.
  auto shared = std::make_shared<std::unique_ptr<BodyRead>>(std::move(read));
  loop.post([&loop, shared] { read_on(loop, std::move(*shared)); });
}

}  // namespace

void serve_scheme_request(EventLoop& loop, ICoreWebView2Environment* environment,
                          ICoreWebView2WebResourceRequestedEventArgs* args,
                          const std::vector<std::string>& schemes, const SchemeHandler& handler) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return;
  auto head = read_request_head(request.get());
  if (!head) {
    std::fprintf(stderr, "quillmar: %s\n", head.error().message.c_str());
    return;
  }
  auto address = scheme_address(head->uri, schemes);
  if (!address) return;  // not ours: the engine goes on as usual
  head->uri = std::move(address->uri);
  // A page on a host under our schemes is known to the core by its own form of that origin.
  if (const std::string* origin = head->headers.find("Origin")) {
    head->headers.set("Origin", core_origin(*origin, schemes));
  }

  ComPtr<ICoreWebView2Deferral> deferral;
  args->GetDeferral(deferral.put());
  auto pending = std::make_shared<PendingRequest>(
      loop, ComPtr<ICoreWebView2Environment>(environment), ComPtr(args), std::move(deferral));
  // The core decides from the head whether the body is read at all.
  BodyPlan plan = handler(address->scheme, std::move(*head), [pending](SchemeResponse response) {
    pending->answer(std::move(response));
  });
  pending.reset();            // the core holds the request now, if it still wants it
  if (!plan.on_body) return;  // the body is never read

  auto read = std::make_unique<BodyRead>();
  request->get_Content(read->stream.put());
  read->body = BodyCollector(kMaxRequestBodyBytes, BodyCharge(std::move(plan.budget)));
  read->on_body = std::move(plan.on_body);
  read_on(loop, std::move(read));
}

}  // namespace quillmar::platform::win32
