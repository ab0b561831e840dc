/*
 * Holds listener records by web view and event name, and turns one event into scripts for the
 * pages that listen. Listening and unlistening edit the records; emitting and the queries read
 * them, all under the same mutex. Emitting works in two phases: it copies its targets while
 * locked, then writes the payload and hands out the scripts with the lock released, so listeners
 * may change meanwhile without disturbing that delivery.
 */
#include "bridge/event_bus.h"

#include <algorithm>

#include "bridge/event_scripts.h"
#include "bridge/page_delivery.h"
#include "support/json_reader.h"

namespace quillmar {

void EventBus::add(std::weak_ptr<WindowEntry> page, const std::string& webview_label,
                   const std::string& document, const std::string& event, uint32_t id,
                   EventScope scope) {
  std::lock_guard lock(mutex_);
  Webview& webview = webviews_[webview_label];
  // The newest listen replaces the page handle for the whole web view, so older records deliver
  // through it too.
  webview.page = std::move(page);
  webview.events[event].push_back(Record{id, std::move(scope), document});
}

// Erases event lists and web views that become empty, so a stored event key means at least one
// record; has_records relies on this.
void EventBus::remove(std::string_view event, uint32_t id) {
  std::lock_guard lock(mutex_);
  for (auto it = webviews_.begin(); it != webviews_.end();) {
    auto& events = it->second.events;
    if (auto found = events.find(event); found != events.end()) {
      std::erase_if(found->second, [id](const Record& r) { return r.id == id; });
      if (found->second.empty()) events.erase(found);
    }
    // erase answers the next iterator; stepping from the erased one would be undefined.
    it = events.empty() ? webviews_.erase(it) : std::next(it);
  }
}

void EventBus::drop_webview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  if (auto it = webviews_.find(webview_label); it != webviews_.end()) webviews_.erase(it);
}

void EventBus::emit(std::string_view event, const nlohmann::json& payload,
                    const EventDelivery& delivery) {
  struct Target {
    std::weak_ptr<WindowEntry> page;
    std::string document;
    std::vector<uint32_t> ids;
  };
  std::vector<Target> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, webview] : webviews_) {
      auto records = webview.events.find(event);
      if (records == webview.events.end()) continue;
      // Records of one web view belong to its current document, but for a listen that was
      // still on its way when a new document came.
      const size_t first = targets.size();
      for (const Record& record : records->second) {
        // The search starts at `first`, so web views whose records carry equal document texts
        // still get separate targets. Records with documents d1, d2, d1 in one web view make two
        // targets, the first collecting ids from both d1 records.
        auto target =
            std::find_if(targets.begin() + static_cast<std::ptrdiff_t>(first), targets.end(),
                         [&](const Target& t) { return t.document == record.document; });
        if (target == targets.end()) {
          targets.push_back(Target{webview.page, record.document, {}});
          // push_back may move the vector's storage, so the iterator is taken afresh.
          target = std::prev(targets.end());
        }
        // Tested only after the target exists, which is why a document with no reached record
        // still gets a script with an empty id list.
        if (delivery.reaches(record.scope)) target->ids.push_back(record.id);
      }
    }
  }
  if (targets.empty()) return;
  // Written once and shared by the scripts of all targets.
  const std::string payload_json = write_json(payload);
  for (auto& target : targets) {
    run_in_page_in_turn(loop_, std::move(target.page), target.document,
                        delivery_script(event, payload_json, target.ids));
  }
}

std::vector<EventBus::Holder> EventBus::holders(std::string_view event,
                                                std::string_view window_label) const {
  const EventDelivery window = EventDelivery::window(std::string(window_label));
  std::vector<Holder> out;
  std::lock_guard lock(mutex_);
  for (const auto& [label, webview] : webviews_) {
    auto records = webview.events.find(event);
    if (records == webview.events.end()) continue;
    Holder holder{label, {}};
    for (const Record& r : records->second) {
      // `reaches` accepts scope Any for every delivery, so Any is ruled out first. For window
      // "main", Window/main and WebviewWindow/main count; Any and Window/other do not.
      if (r.scope.kind == EventScope::Kind::Any || !window.reaches(r.scope)) continue;
      auto& documents = holder.documents;
      if (std::find(documents.begin(), documents.end(), r.document) == documents.end()) {
        documents.push_back(r.document);
      }
    }
    if (!holder.documents.empty()) out.push_back(std::move(holder));
  }
  return out;
}

bool EventBus::has_records(std::string_view webview_label, std::string_view event) const {
  std::lock_guard lock(mutex_);
  auto webview = webviews_.find(webview_label);
  return webview != webviews_.end() && webview->second.events.contains(event);
}

std::vector<uint32_t> EventBus::ids(std::string_view webview_label, std::string_view event) const {
  std::vector<uint32_t> out;
  std::lock_guard lock(mutex_);
  auto webview = webviews_.find(webview_label);
  if (webview == webviews_.end()) return out;
  auto records = webview->second.events.find(event);
  if (records == webview->second.events.end()) return out;
  // add appends and remove keeps the order of the remaining records, so this is listening order.
  for (const Record& record : records->second) out.push_back(record.id);
  return out;
}

size_t EventBus::size() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [label, webview] : webviews_) {
    for (const auto& [event, records] : webview.events) n += records.size();
  }
  return n;
}

}  // namespace quillmar
