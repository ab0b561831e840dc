// The listeners the core knows of and the delivery of events to them. A page's listen call adds
// a record (web view, event name, id, scope); an event runs one delivery script in each web view
// that holds records for its name, naming the ids of the records it reaches. Every method may
// be called from any thread: the records are guarded by one lock, held while they are added,
// removed or matched, and scripts reach the pages through the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/event_scope.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;

class EventBus {
 public:
  explicit EventBus(platform::EventLoop& loop) : loop_(loop) {}
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // The id of a new listener: one counter for the process, from 0, one step per listen call.
  uint32_t next_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }

  // Records a listener of the page in `page`, whose web view is `webview_label`, made by its
  // document `document` (see run_in_page): events for it run in that document only.
  void add(std::weak_ptr<WindowEntry> page, const std::string& webview_label,
           const std::string& document, const std::string& event, uint32_t id, EventScope scope);
  // Removes, in every web view, the records of `event` that carry `id`.
  void remove(std::string_view event, uint32_t id);
  // Forgets every record of a web view: its document is gone (a new one was committed, its
  // content process ended, or the web view was destroyed).
  void drop_webview(std::string_view webview_label);

  // Runs the delivery script in every web view that holds records for `event`, once per web
  // view and document of its records, naming the ids of the records `delivery` reaches (the
  // script runs even when it names none).
  void emit(std::string_view event, const nlohmann::json& payload, const EventDelivery& delivery);

  // Web views holding a record of `event` scoped Window or WebviewWindow with `window_label`:
  // the pages that decide whether a close of that window goes ahead.
  std::vector<std::string> holders(std::string_view event, std::string_view window_label) const;
  // Whether `webview_label` holds any record of `event`.
  bool has_records(std::string_view webview_label, std::string_view event) const;

  // What the core holds for `event` in `webview_label`, in the order listened.
  std::vector<uint32_t> ids(std::string_view webview_label, std::string_view event) const;
  // All records, in every web view.
  size_t size() const;

 private:
  struct Record {
    uint32_t id;
    EventScope scope;
    std::string document;
  };
  struct Webview {
    std::weak_ptr<WindowEntry> page;
    std::map<std::string, std::vector<Record>, std::less<>> events;
  };

  platform::EventLoop& loop_;
  std::atomic<uint32_t> next_id_{0};
  mutable std::mutex mutex_;
  std::map<std::string, Webview, std::less<>> webviews_;
};

}  // namespace quillmar
