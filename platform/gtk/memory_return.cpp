/*
 * Counts traffic and keeps at most one quiet timer, which re-arms itself until traffic pauses and
 * then trims the heap, with a second trim later.
 */
#include "platform/gtk/memory_return.h"

#include <glib.h>
#include <malloc.h>

namespace quillmar::platform::gtk {
namespace {

struct Traffic {
  size_t since_trim = 0;
  gint64 last_us = 0;
  guint timer = 0;
};

Traffic& traffic() {
  static Traffic t;  // main thread only
  return t;
}

void trim() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

gboolean trim_when_quiet(gpointer) {
  Traffic& t = traffic();
  // This source ends on return; a stale id would keep note_traffic from arming another.
  t.timer = 0;
  const gint64 quiet_us = g_get_monotonic_time() - t.last_us;
  // With the last traffic 300 ms ago, the next look comes in 700 ms.
  if (quiet_us < gint64{kQuietMs} * 1000) {
    // Traffic went on: look again once it may have been quiet long enough.
    t.timer =
        g_timeout_add(static_cast<guint>(kQuietMs - quiet_us / 1000), trim_when_quiet, nullptr);
    return G_SOURCE_REMOVE;
  }
  t.since_trim = 0;
  trim();
  // The id is not kept, so new traffic doesn't cancel this trim.
  g_timeout_add(
      kFollowUpMs,
      +[](gpointer) -> gboolean {
        trim();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

void note_traffic(size_t bytes) {
  Traffic& t = traffic();
  t.since_trim += bytes;
  t.last_us = g_get_monotonic_time();
  // A pending timer is left alone, as it reads last_us when it fires.
  if (t.since_trim >= kBurstBytes && !t.timer) {
    t.timer = g_timeout_add(kQuietMs, trim_when_quiet, nullptr);
  }
}

}  // namespace quillmar::platform::gtk
