// Standard input in the browser (a Web Worker) and under Node, where the engine runs as
// WebAssembly on the one thread that also delivers its input: lines arrive as messages
// (or stdin chunks) that only the JavaScript event loop hands over, and browser_io.js
// keeps them in a queue. So a read that would wait, and every so often one that would not,
// suspends the engine (ASYNCIFY) until the event loop has run; a search thus sees stop,
// isready and quit within a few milliseconds while it keeps almost all of the processor.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>

#include "platform/platform.h"
#include "platform/stdin_source.h"

extern "C" {
// Defined in browser_io.js. take copies queued bytes (-1 when input has ended and nothing
// is left); wait and yield suspend the engine, until input arrives or for one turn of the
// event loop.
int32_t quorvik_input_take(char* dst, int32_t room);
void quorvik_input_wait();
void quorvik_input_yield();
}

// A yield costs a few tens of microseconds in a worker; every 10 ms keeps the search's
// loss well under 1% and the stop button's delay far below what a person notices.
constexpr uint64_t YIELD_INTERVAL_MS = 10;

static uint64_t last_yield_ms = 0;

int32_t stdin_source_read(char* dst, int32_t room, bool wait) {
  int32_t got = quorvik_input_take(dst, room);
  if (got != 0 || !wait) {
    // Between two turns of the event loop no message can arrive, so the queue only needs
    // a look after a yield.
    if (got == 0) {
      const uint64_t now = now_ms();
      if (now - last_yield_ms < YIELD_INTERVAL_MS) return 0;
      quorvik_input_yield();
      last_yield_ms = now_ms();
      got = quorvik_input_take(dst, room);
    }
    return got;
  }
  while (got == 0) {
    quorvik_input_wait();
    got = quorvik_input_take(dst, room);
  }
  last_yield_ms = now_ms();
  return got;
}

// The queue belongs to the page, which never replaces it.
void stdin_source_reset() {}
#endif
