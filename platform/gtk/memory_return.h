// Gives the system back the memory that a burst of large traffic leaves free in the C heap.
//
// glibc keeps freed memory in its heap for reuse, and its threshold for serving large blocks
// from separate mappings rises after the first ones are freed: after a page has streamed some
// hundreds of MiB through the launcher (channel messages, answers, request bodies), the UI
// process would keep that much resident for good. Once kBurstBytes have passed since the last
// trim and traffic has then been quiet for kQuietMs, the heap is trimmed (malloc_trim), which
// takes a few milliseconds of the main thread; and once more kFollowUpMs later, as the engine
// lets go of the last buffers it was handed (answer bodies it was still reading, scripts it was
// still sending) a little after the traffic ends.
//
// While traffic lasts, large blocks stay in the heap and are reused. Giving each its own mapping
// would hand it back at once, but every 16 MiB channel message would then fault in fresh pages,
// about a fifth of its time; the trim returns the same memory once the burst is over.
#pragma once

#include <cstddef>

namespace quillmar::platform::gtk {

inline constexpr size_t kBurstBytes = size_t{32} << 20;
inline constexpr unsigned kQuietMs = 1000;
inline constexpr unsigned kFollowUpMs = 4000;

// Counts `bytes` of traffic that passed through the launcher's own buffers. Main thread only.
void note_traffic(size_t bytes);

}  // namespace quillmar::platform::gtk
