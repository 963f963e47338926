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
extern "C" {
__attribute__((used)) const char *malloc_conf = "oversize_threshold:0";
}
