// Calls posted with a reply, with any text and origin: each is answered at most once; a call
// that was dispatched exactly once, by its reply text or (for bytes) by one script in the page;
// one that was not, only with a refusal in text.
//
// Input: the origin, a newline, then the posted text, in which $KEY stands for the process key.
#include "bridge/posted_call.h"
#include "bridge/wire_text.h"
#include "transport_harness.h"

using namespace quillmar;

namespace {

// "<id>:j…" or "<id>:t…", the id a decimal u32.
bool is_reply_text(const std::string& text, char kind) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size() || text[colon + 1] != kind) {
    return false;
  }
  return parse_decimal_u32(std::string_view(text).substr(0, colon)).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Harness harness;
  const auto input = fuzz::line_and_text(data, size);  // the origin, the text

  auto& page = harness.page();
  page.clear_scripts();
  auto replies = std::make_shared<std::vector<std::string>>();
  bool dispatched = harness.dispatches([&] {
    page.post_call(input.text, input.line,
                   [replies](std::string answer) { replies->push_back(answer); });
  });

  fuzz::require(replies->size() <= 1);
  if (dispatched) {
    fuzz::require(replies->size() == 1);
    const std::string& reply = replies->front();
    fuzz::require(reply.empty() ? page.scripts().size() == 1
                                : is_reply_text(reply, 'j') && page.scripts().empty());
  } else {
    fuzz::require(page.scripts().empty());
    fuzz::require(replies->empty() || is_reply_text(replies->front(), 't'));
  }
  // Bodies parked for a fetch that no page will send must not pile up across inputs.
  harness.transport.channel_data->discard("main");
  return 0;
}
