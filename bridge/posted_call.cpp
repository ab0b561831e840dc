#include "bridge/posted_call.h"

#include "bridge/channel.h"
#include "bridge/invoke.h"
#include "bridge/ipc_scheme.h"
#include "bridge/page_delivery.h"
#include "bridge/posted_message.h"
#include "commands/window_entry.h"

namespace quillmar {

std::string posted_call_reply(uint32_t id, char kind, std::string_view body) {
  std::string text = std::to_string(id);
  text.reserve(text.size() + 2 + body.size());
  text += ':';
  text += kind;
  text += body;
  return text;
}

namespace {

// The reply's text for an answer; bytes go to the page as a channel message instead.
std::string reply_text(const ChannelTarget& target, uint32_t ok_id, uint32_t error_id,
                       CallOutcome outcome) {
  switch (outcome.kind) {
    case CallOutcome::Kind::Json:
      return posted_call_reply(ok_id, 'j', outcome.json);
    case CallOutcome::Kind::Failure:
      return posted_call_reply(error_id, 'j', outcome.json);
    case CallOutcome::Kind::Bytes:
      (void)send_to_callback(target, ok_id, std::move(outcome.bytes));
      return {};
  }
  return {};
}

}  // namespace

void handle_posted_call(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        std::string_view text, std::string_view document_url,
                        platform::MessageReply reply) {
  auto entry = window.lock();
  if (!entry || !entry->native || !entry->native->has_webview()) return;
  auto message = parse_fallback_message(text);
  if (!message) return;
  // Before the key, as the scheme reads the Origin header before it.
  auto url = parse_url(document_url);
  if (!url) {
    reply(posted_call_reply(message->error, 't', kNoOriginRefusal));
    return;
  }

  std::string document = calling_document(message->headers);
  InvokeRequest call = fallback_call(std::move(*message), std::move(*url));

  ChannelTarget target{transport.loop, transport.channel_data, window, entry->webview_label,
                       std::move(document)};
  auto deliver = [target = std::move(target), reply = std::move(reply), ok_id = call.callback,
                  error_id = call.error](CallOutcome outcome) mutable {
    platform::EventLoop* loop = target.loop;
    // An answer made at once on the main thread, with nothing queued before it, goes back
    // without another trip through the loop.
    if (loop->can_run_now()) {
      if (!target.window.expired()) reply(reply_text(target, ok_id, error_id, std::move(outcome)));
      return;
    }
    loop->post([target = std::move(target), reply = std::move(reply), ok_id, error_id,
                outcome = std::move(outcome)]() mutable {
      if (target.window.expired()) return;
      reply(reply_text(target, ok_id, error_id, std::move(outcome)));
    });
  };
  run_call(transport, entry, std::move(call), std::move(deliver));
}

}  // namespace quillmar
