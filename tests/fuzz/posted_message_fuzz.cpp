// Posted messages with any text and document URL: each runs at most one script in the page
// (a console.error, a callback script or a fetch script), exactly one when it was dispatched.
//
// Input: the document URL, a newline, then the posted text, in which $KEY stands for the
// process key.
#include "transport_harness.h"

using namespace quillmar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Harness harness;
  const auto input = fuzz::line_and_text(data, size);  // the document URL, the text

  auto& page = harness.page();
  page.clear_scripts();
  bool dispatched = harness.dispatches([&] { page.post_message(input.text, input.line); });

  fuzz::require(page.scripts().size() <= 1);
  fuzz::require(!dispatched || page.scripts().size() == 1);
  // Bodies parked for a fetch that no page will send must not pile up across inputs.
  harness.transport.channel_data->discard("main");
  return 0;
}
