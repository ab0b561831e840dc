#include "platform/gtk/page_answer.h"

#include <memory>
#include <utility>

namespace quillmar::platform::gtk {
namespace {

// How long a page may take to run a trivial script before it counts as not answering. A page
// busy for longer is treated as hung: it must not keep the player from closing the window.
constexpr guint kAnswerLimitMs = 2000;

// Settled once, by whichever comes first: the page's answer or the limit.
struct Barrier {
  std::function<void(bool)> then;
  guint timeout = 0;
  bool settled = false;

  void settle(bool answered) {
    if (settled) return;
    settled = true;
    auto call = std::move(then);
    call(answered);
  }
};

using Box = std::shared_ptr<Barrier>;

void delete_box(gpointer data) {
  delete static_cast<Box*>(data);
}

gboolean on_limit(gpointer data) {
  Barrier& barrier = **static_cast<Box*>(data);
  barrier.timeout = 0;
  barrier.settle(false);
  return G_SOURCE_REMOVE;
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Box> box(static_cast<Box*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // An error here means the page did not run it: the content process ended, or the web view
  // went away.
  const bool answered = value != nullptr;
  if (value) g_object_unref(value);
  g_clear_error(&error);
  Barrier& barrier = **box;
  if (barrier.timeout) {
    const guint timeout = std::exchange(barrier.timeout, 0u);
    g_source_remove(timeout);
  }
  barrier.settle(answered);
}

}  // namespace

void after_page_scripts(WebKitWebView* view, std::function<void(bool)> then) {
  if (!view || !webkit_web_view_get_is_web_process_responsive(view)) return then(false);
  auto barrier = std::make_shared<Barrier>();
  barrier->then = std::move(then);
  barrier->timeout = g_timeout_add_full(G_PRIORITY_DEFAULT, kAnswerLimitMs, on_limit,
                                        new Box(barrier), delete_box);
  // Scripts run in the order they were handed over: once this one has run, so have the others.
  webkit_web_view_evaluate_javascript(view, "0", 1, nullptr, nullptr, nullptr, on_evaluated,
                                      new Box(barrier));
}

}  // namespace quillmar::platform::gtk
