// The web view side of SimWindow: scripts, loads, scheme requests and their streamed bodies,
// posted messages, navigation, and the content process ending. The window side is in
// sim_window.cpp.
#include <algorithm>
#include <utility>

#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_window.h"

namespace quillmar::platform::sim {

void SimWindow::load_url(const std::string& url) {
  // Only records the request: the page-load handler runs when a test calls navigate().
  loads.push_back(url);
  url_ = url;
}

void SimWindow::terminate_web_process() {
  ++web_process_terminations;
  // The end is reported from the loop, not inside this call. The task shares the `alive_` flag,
  // which the destructor clears, so it does not touch a window that has gone.
  platform_.loop().post([this, alive = alive_] {
    if (*alive) web_process_gone(WebProcessEnd::Ended);
  });
}

void SimWindow::load_fails(platform::LoadFailure failure) {
  if (handlers_.on_load_failed) handlers_.on_load_failed(std::move(failure));
}

DownloadDecision SimWindow::start_download(const DownloadStart& download) {
  // As the real backends: a download nobody decides is cancelled.
  return handlers_.on_download ? handlers_.on_download(download) : DownloadDecision{};
}

void SimWindow::web_process_gone(WebProcessEnd why) {
  // Cleared before the handler runs: if the handler navigates, navigate() sets it to true again,
  // and clearing it afterwards would undo that.
  page_answers = false;
  if (handlers_.on_web_process_gone) handlers_.on_web_process_gone(why);
}

void SimWindow::responsiveness_changes(bool responsive) {
  if (handlers_.on_responsiveness) handlers_.on_responsiveness(responsive);
}

Result<void> SimWindow::evaluate_script(std::string script) {
  if (!has_webview_) return make_error("the web view is gone");
  if (script_failure) return make_error(*script_failure);
  scripts_.push_back(std::move(script));
  return {};
}

Result<Rect> SimWindow::webview_bounds() const {
  if (!has_webview_) return make_error("the web view is gone");
  const PhysicalSize inner = inner_size();
  // Capped at the inner height so the unsigned subtraction below cannot wrap: a 30-pixel bar in a
  // 20-pixel window gives top 20 and height 0.
  const uint32_t top = std::min(menus_.menu_bar_height(), inner.height);
  return Rect{{0, static_cast<int32_t>(top)}, {inner.width, inner.height - top}};
}

void SimWindow::after_page_scripts(std::function<void(bool)> then) {
  // Answered before this returns, so the caller must be ready for `then` to run inside its own
  // call.
  then(has_webview_ && page_answers);
}

void SimWindow::page_confirms(std::string expression, std::function<void(bool)> then) {
  // Without a page_evaluates hook, any expression counts as confirmed while the page answers.
  then(has_webview_ && page_answers && (!page_evaluates || page_evaluates(expression)));
}

void SimWindow::crash_content_process() {
  web_process_gone(WebProcessEnd::Crashed);
}

void SimWindow::send_scheme_request(std::string_view scheme, SchemeRequest request,
                                    SchemeResponder responder) {
  // The scheme handler sees the head alone and decides through its plan whether the body is
  // wanted. The method, URI and headers are moved out here, so on_body should rely on its request
  // for the body only.
  SchemeRequest head;
  head.method = std::move(request.method);
  head.uri = std::move(request.uri);
  head.headers = std::move(request.headers);
  BodyPlan plan = handlers_.on_scheme_request(scheme, std::move(head), std::move(responder));
  if (!plan.on_body) return;
  // The body arrives whole and is passed on as it is (no copy), charged all at once.
  body_bytes_read += request.body.size();
  // Only a complete body is charged to the budget; one in another state is passed on as it came.
  if (request.body_state == BodyState::Complete) {
    BodyCharge charge(plan.budget);
    // An accepted charge travels with the request. A refused one empties the body and marks it
    // OverBudget, but on_body is still called, so the handler learns the outcome.
    if (charge.add(request.body.size())) {
      request.body_charge = std::make_shared<BodyCharge>(std::move(charge));
    } else {
      request.body_state = BodyState::OverBudget;
      request.body = {};
    }
  }
  plan.on_body(std::move(request));
}

// What the tasks reading one streamed body share. `plan` must stay declared before `body`: members
// are initialised in declaration order, and the collector's charge is made from plan.budget.
struct SimWindow::BodyStream {
  BodyPlan plan;
  SchemeRequest request;
  std::vector<std::string> pieces;
  size_t next = 0;
  std::optional<std::string> read_error;
  BodyCollector body;

  BodyStream(size_t limit, BodyPlan read)
      : plan(std::move(read)), body(limit, BodyCharge(plan.budget)) {}
};

void SimWindow::stream_scheme_request(std::string_view scheme, SchemeRequest head,
                                      std::vector<std::string> pieces,
                                      std::optional<std::string> read_error,
                                      SchemeResponder responder) {
  BodyPlan plan = handlers_.on_scheme_request(scheme, std::move(head), std::move(responder));
  if (!plan.on_body) return;  // the pieces are never read
  // The limit is read once here, so changing request_body_limit later does not affect a stream
  // under way.
  auto stream = std::make_shared<BodyStream>(platform_.request_body_limit, std::move(plan));
  stream->pieces = std::move(pieces);
  stream->read_error = std::move(read_error);
  read_next_piece(std::move(stream));
}

void SimWindow::read_next_piece(std::shared_ptr<BodyStream> stream) {
  // One piece is read per task, so other tasks can run in between. Three accepted pieces take four
  // tasks: one for each, and a last one that finishes.
  platform_.loop_.post([this, alive = alive_, stream] {
    // A window destroyed midway ends the stream without calling on_body.
    if (!*alive) return;
    if (stream->next < stream->pieces.size()) {
      const std::string& piece = stream->pieces[stream->next++];
      // Counted before the collector decides, so a refused piece is included, while those after it
      // are not read or counted.
      body_bytes_read += piece.size();
      if (stream->body.append(piece)) {
        read_next_piece(stream);
        return;
      }
    }
    // Reached when the pieces run out or one is refused; on_body then gets whatever finish() put
    // into the request.
    if (stream->read_error) stream->body.fail(*stream->read_error);
    stream->body.finish(stream->request);
    auto on_body = std::move(stream->plan.on_body);
    on_body(std::move(stream->request));
  });
}

void SimWindow::post_message(std::string message, std::string document_url) {
  // Called without a test, so on_message must be set. on_call below may be absent, and its message
  // is then ignored.
  handlers_.on_message(std::move(message), std::move(document_url));
}

void SimWindow::post_call(std::string message, std::string origin, MessageReply reply) {
  if (handlers_.on_call) {
    handlers_.on_call(std::move(message), std::move(origin), std::move(reply));
  }
}

void SimWindow::page_closes_webview() {
  if (!has_webview_) return;
  // Cleared first, so a handler that calls back finds the web view gone and a second close does
  // nothing.
  has_webview_ = false;
  if (handlers_.on_webview_destroyed) handlers_.on_webview_destroyed();
}

void SimWindow::navigate(const std::string& url) {
  url_ = url;
  page_answers = true;  // a new document, in a fresh content process if the last one ended
  if (handlers_.on_page_load) handlers_.on_page_load();
}

}  // namespace quillmar::platform::sim
