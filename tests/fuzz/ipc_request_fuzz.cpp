// The `ipc` scheme with any method, URL, headers and body: every request is answered exactly
// once, except a call with a wrong invoke key, which is never answered and never dispatched.
//
// Input: a request written as text, so that seeds are easy to read and write:
//   POST ipc://localhost/greet        (a leading "!" closes the web view first; then a "~"
//                                     marks the body as too large, a "?" as failed to read)
//   Content-Type: application/json
//   Shell-Invoke-Key: $KEY            ($KEY stands for the process key)
//   <empty line>
//   body bytes
#include "transport_harness.h"

using namespace quillmar;

namespace {

platform::SchemeRequest read_request(std::string_view input, bool& gone) {
  platform::SchemeRequest request;
  size_t split = input.find("\n\n");
  std::string_view head = input.substr(0, split);
  if (split != std::string_view::npos) request.body = Bytes(std::string(input.substr(split + 2)));

  size_t eol = head.find('\n');
  std::string_view first = head.substr(0, eol);
  gone = !first.empty() && first.front() == '!';
  if (gone) first.remove_prefix(1);
  if (!first.empty() && (first.front() == '~' || first.front() == '?')) {
    request.body_state =
        first.front() == '~' ? platform::BodyState::TooLarge : platform::BodyState::Failed;
    request.body_error = "read error";
    first.remove_prefix(1);
  }
  size_t space = first.find(' ');
  request.method = std::string(first.substr(0, space));
  if (space != std::string_view::npos) request.uri = std::string(first.substr(space + 1));

  while (eol != std::string_view::npos) {
    head.remove_prefix(eol + 1);
    eol = head.find('\n');
    std::string_view line = head.substr(0, eol);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.add(std::string(line.substr(0, colon)),
                        value == "$KEY" ? std::string(fuzz::kKey) : std::string(value));
  }
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto harness = std::make_unique<fuzz::Harness>();  // one web view while it lives
  bool gone = false;
  auto request = read_request(std::string_view(reinterpret_cast<const char*>(data), size), gone);
  const std::string* key = request.headers.find("Shell-Invoke-Key");
  bool wrong_key = request.method == "POST" && key && *key != fuzz::kKey;

  auto& page = harness->page();
  if (gone) page.page_closes_webview();
  int answers = 0;
  bool dispatched = harness->dispatches([&] {
    page.send_scheme_request("ipc", std::move(request), [&](platform::SchemeResponse r) {
      ++answers;
      fuzz::require(r.headers.find("Access-Control-Allow-Origin") != nullptr);
      fuzz::require(r.headers.find("Access-Control-Expose-Headers") != nullptr);
    });
  });

  fuzz::require(answers <= 1);
  fuzz::require(answers == 1 || wrong_key);
  fuzz::require(!(dispatched && wrong_key));
  if (gone) harness = std::make_unique<fuzz::Harness>();  // a web view for the next input
  return 0;
}
