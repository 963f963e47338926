// jemalloc's settings for the programs that carry the server, read by the
// allocator when it starts (this symbol overrides the library's empty one;
// MALLOC_CONF in the environment still adds to it).
//
// oversize_threshold:0 — by default every block above 8 MB comes from an
// arena of its own that hands its pages back the moment the block is
// freed. A long list's reply is such a block on a client in the same
// process (and was one on the server before its rows went into buffers of
// 4 MB): each call then faulted in and zeroed tens of megabytes afresh and
// unmapped them again, a quarter of the call's time beyond SQLite. Without
// it large blocks are cached like the others, and a long list reuses the
// pages of the one before.
//
// background_thread:true — freed pages an arena keeps go back to the
// system as they age (within dirty_decay_ms, 10 s by default; muzzy pages
// are none, muzzy_decay_ms being 0) only when something purges them.
// Without a thread of its own for that, an arena purges only on its own
// later activity: after a burst of long lists an idle server kept
// hundreds of megabytes for as long as it stayed idle. The threads sleep
// while no arena holds such pages.

#include <cstdint>
#include <jemalloc/jemalloc.h>

extern "C" {
__attribute__((used)) const char *malloc_conf = "oversize_threshold:0,background_thread:true";
}

namespace {

// The first arena, the main thread's, is made before the settings above
// are read and keeps the default threshold of its own: a block over 8 MB
// that the main thread frees still had its pages handed back at once, and
// the next such block faulted in every page again (3,700 faults and 8 ms
// a call for a 15 MB reply read on the main thread). It is given the
// threshold the other arenas have: none.
__attribute__((constructor)) void firstArenaLikeTheOthers()
{
    size_t never = SIZE_MAX;
    mallctl("arena.0.oversize_threshold", nullptr, nullptr, &never, sizeof never);
}

} // namespace
