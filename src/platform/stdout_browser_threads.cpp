// Standard output in the threaded browser build. Emscripten runs every write on the main
// browser thread and makes the writing thread wait for it, some 0.2 ms a line: with info
// lines at every iteration and every few root moves, that is time the search stands still.
// Here the engine's thread copies its bytes into this ring and goes on at once; the main
// thread takes whole lines out as soon as it is told of them (browser_io_threads_lib.js
// does both sides).
#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>

#include <cstdint>

// The longest burst is a bench's or a MultiPV search's report, a few kilobytes; a writer
// that finds the ring full waits for room, so nothing is ever dropped.
constexpr int32_t OUTPUT_RING_BYTES = 1 << 16;

// Read and written with Atomics by the JavaScript on both sides; the counts run on and wrap,
// and their difference is what the ring holds.
struct OutputRing {
  int32_t head;       // bytes written so far
  int32_t tail;       // bytes taken out so far
  int32_t lock;       // held by a writer while it copies, so that two threads' lines never mix
  int32_t listening;  // 1 once the main thread reads the ring; until then writes go the usual way
  int32_t size;       // OUTPUT_RING_BYTES, for the JavaScript
  int32_t unused[3];  // the bytes start 32 bytes in
  char bytes[OUTPUT_RING_BYTES];
};

static OutputRing output_ring = {0, 0, 0, 0, OUTPUT_RING_BYTES, {}, {}};

extern "C" EMSCRIPTEN_KEEPALIVE OutputRing* quorvik_output_ring() { return &output_ring; }
#endif
