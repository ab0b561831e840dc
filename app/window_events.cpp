// What the application does with the native events of its windows: the core decides which
// pages hear of each, and whether a close request goes ahead.
#include <memory>

#include "app/application.h"
#include "bridge/builtin_events.h"
#include "bridge/page_delivery.h"
#include "commands/channel_data_queue.h"

namespace quillmar {

std::shared_ptr<WindowEntry> Application::webview_window(std::string_view webview_label) const {
  for (const auto& [label, entry] : windows_) {
    if (entry->webview_label == webview_label) return entry;
  }
  return nullptr;
}

void Application::destroy_window(const std::weak_ptr<WindowEntry>& weak) {
  auto entry = weak.lock();
  if (entry && entry->native && window(entry->label) == entry) entry->native->destroy();
}

void Application::announce_created(const WindowEntry& entry) {
  events_.emit(builtin_event::kWindowCreated, label_payload(entry.label),
               EventDelivery::everyone());
  events_.emit(builtin_event::kWebviewCreated, label_payload(entry.webview_label),
               EventDelivery::everyone());
}

void Application::on_document_gone(const std::weak_ptr<WindowEntry>& weak) {
  auto entry = weak.lock();
  if (!entry) return;
  // Channel data parked for the old document would never be fetched, and its listeners (a close
  // handler among them) are gone with it.
  transport_.channel_data->discard(entry->webview_label);
  events_.drop_webview(entry->webview_label);
}

namespace {

// F11 and Alt+Enter: the keys players press to leave or enter full screen in a game.
bool toggles_fullscreen(const platform::UnhandledKey& key) {
  if (key.ctrl || key.shift || key.super) return false;
  return key.key == "F11" ? !key.alt : key.key == "Enter" && key.alt;
}

}  // namespace

void Application::on_window_event(const std::weak_ptr<WindowEntry>& weak,
                                  platform::WindowEvent event) {
  auto entry = weak.lock();
  if (!entry) return;
  if (const auto* key = std::get_if<platform::UnhandledKey>(&event)) {
    // As the window operations do: the window manager's answer raises the resize and move
    // events, and leaving full screen restores the size the window had before.
    if (toggles_fullscreen(*key) && entry->native) {
      entry->native->set_fullscreen(!entry->native->is_fullscreen());
    }
    return;
  }
  if (std::holds_alternative<platform::FocusChanged>(event) ||
      std::holds_alternative<platform::ShownStateChanged>(event)) {
    if (entry->native) {
      const auto& w = *entry->native;
      keep_awake_.shown(entry->label, w.is_focused(), w.is_fullscreen(), w.is_minimized());
    }
  } else if (const auto* media = std::get_if<platform::MediaPlayingChanged>(&event)) {
    keep_awake_.playing(entry->label, media->playing);
  }
  auto delivery = EventDelivery::window(entry->label);
  if (const auto* drag = std::get_if<platform::Drag>(&event)) {
    if (drag->source == platform::DragSource::Webview) {
      delivery = EventDelivery::webview_drag(entry->webview_label);
    } else if (entry->webview_label == entry->label && entry->native &&
               entry->native->has_webview()) {
      // A window and the web view that fills it are one target under their shared label.
      delivery = EventDelivery::to(EventScope::labelled(EventScope::Kind::AnyLabel, entry->label));
    }
  }
  if (auto builtin = builtin_event_of(event)) {
    events_.emit(builtin->name, builtin->payload, delivery);
  }
}

namespace {

// The pages that may hold one close request off, while they are asked whether they still answer.
struct CloseHolders {
  std::weak_ptr<WindowEntry> window;
  size_t waiting = 0;
  bool answered = false;
};

}  // namespace

// Only a page that listens for the close of this very window (scoped to the window, or to the
// window and its web view) holds the close off; it then decides, and closes the window itself
// if it wants to. A page that cannot run scripts any more (its content process crashed or hangs)
// cannot hold anything: the player must always be able to close the game.
void Application::on_close_requested(const std::weak_ptr<WindowEntry>& weak) {
  auto entry = weak.lock();
  if (!entry || !entry->native || window(entry->label) != entry) return;
  const auto holders = events_.holders(builtin_event::kCloseRequested, entry->label);
  events_.emit(builtin_event::kCloseRequested, nullptr, EventDelivery::window(entry->label));

  if (holders.empty()) {
    if (!events_.has_records(entry->webview_label, builtin_event::kCloseRequested)) {
      entry->native->destroy();
      return;
    }
    // Listeners that cannot hold the close off still hear of it: the window goes once its page
    // has run the event (the limit of after_page_scripts bounds the wait).
    platform_.loop().post([this, weak] {
      auto e = weak.lock();
      if (!e || !e->native) return;
      e->native->after_page_scripts([this, weak](bool) { destroy_window(weak); });
    });
    return;
  }

  auto state = std::make_shared<CloseHolders>(CloseHolders{weak, holders.size(), false});
  auto settle = [this, state](bool answered) {
    state->answered = state->answered || answered;
    if (--state->waiting == 0 && !state->answered) destroy_window(state->window);
  };
  for (const auto& holder : holders) {
    // Behind the delivery: a page that answers has run the event too. Only the document that
    // listened can hold the close: a listen that was still on its way while the page moved on
    // left a record that no document will act on.
    platform_.loop().post([this, holder, settle] {
      auto page = webview_window(holder.webview_label);
      if (!page || !page->native) return settle(false);
      page->native->page_confirms(shows_document(holder.documents), settle);
    });
  }
}

}  // namespace quillmar
