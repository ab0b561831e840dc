// The scripts the core runs in a page for events: the listen script, which adds a listener to
// the page's table, and the delivery script, which hands one event to the listeners it names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bridge/event_scope.h"

namespace quillmar {

// Adds the entry {target: scope, handlerId} under `event` and `event_id` to the page's
// listener table, creating the table and the event's object when missing.
std::string listen_script(std::string_view event, uint32_t event_id, const EventScope& scope,
                          uint32_t handler_id);

// `(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn &&
// fn({event: 'EVENT', payload: PAYLOAD}, IDS) })()`. The name must keep the event-name rule
// (it stands inside single quotes as it is); `payload_json` is JSON text.
std::string delivery_script(std::string_view event, std::string_view payload_json,
                            std::span<const uint32_t> ids);

}  // namespace quillmar
