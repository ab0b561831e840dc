/*
 * Builds the script texts for listening and for delivery. The listen script is filled from its
 * template on each call, with event and scope passed as JSON. The delivery script joins pieces cut
 * once from its template, with event, payload and ids placed between them.
 */
#include "bridge/event_scripts.h"

#include <array>

#include "bridge/page_scripts.h"
#include "bridge/script_text.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

// The delivery script's text around its three values, cut once from the embedded file: the
// script is built for every event and should cost little more than copying the payload.
struct DeliveryTemplate {
  // Views into the embedded text, which must outlive them.
  std::array<std::string_view, 4> pieces;  // before event, before payload, before ids, after

  DeliveryTemplate() {
    std::string_view text = page_script::event_delivery;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    size_t piece = 0;
    for (std::string_view name :
         {"__TEMPLATE_event__", "__TEMPLATE_payload__", "__TEMPLATE_ids__"}) {
      // Each search starts after the previous placeholder, so all three must occur in this order;
      // a missing one would make `at` npos and break the cut below.
      const size_t at = text.find(name);
      pieces[piece++] = text.substr(0, at);
      text.remove_prefix(at + name.size());
    }
    pieces[piece] = text;
  }
};

const DeliveryTemplate& delivery_template() {
  // Built on first use; the language runs this initializer once even when several threads arrive
  // together.
  static const DeliveryTemplate t;
  return t;
}

}  // namespace

std::string listen_script(std::string_view event, uint32_t event_id, const EventScope& scope,
                          uint32_t handler_id) {
  const std::string id = std::to_string(event_id);
  const std::string handler = std::to_string(handler_id);
  return fill_template(page_script::event_listen,
                       {{"event", json_parse_expression(write_json(nlohmann::json(event)))},
                        {"event_id", id},
                        {"target", json_parse_expression(write_json(scope.to_json()))},
                        {"handler_id", handler}});
}

std::string delivery_script(std::string_view event, std::string_view payload_json,
                            std::span<const uint32_t> ids) {
  const auto& pieces = delivery_template().pieces;
  std::string script;
  // An id takes at most ten digits (4294967295) plus a comma, hence 11; the 2 is for the brackets.
  // Three ids reserve 35 characters.
  script.reserve(pieces[0].size() + pieces[1].size() + pieces[2].size() + pieces[3].size() +
                 event.size() + payload_json.size() + ids.size() * 11 + 2);
  script += pieces[0];
  script += event;
  script += pieces[1];
  script += payload_json;
  script += pieces[2];
  script += '[';
  // Ids 4 and 7 give [4,7]; no ids give [].
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) script += ',';
    script += std::to_string(ids[i]);
  }
  script += ']';
  script += pieces[3];
  return script;
}

}  // namespace quillmar
