// jemalloc's settings for the programs that carry the server, read by the
// allocator when it starts (this symbol overrides the library's empty one;
// MALLOC_CONF in the environment still adds to it).
//
// oversize_threshold:0 — by default every block above 8 MB comes from an
// arena of its own that hands its pages back the moment the block is
// freed. A long list's reply is such a block, on the server (its rows,
// encoded) and on a client in the same process: each call then faulted
// in and zeroed tens of megabytes afresh and unmapped them again, a
// quarter of the call's time beyond SQLite. Without it large blocks are
// cached like the others and their pages go back after the usual decay
// time, so the resident memory after a burst still falls again.

#include <cstdint>
#include <jemalloc/jemalloc.h>

extern "C" {
__attribute__((used)) const char *malloc_conf = "oversize_threshold:0";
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
