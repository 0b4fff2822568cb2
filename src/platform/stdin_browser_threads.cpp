// Standard input in the threaded browser build: the engine's main runs on a thread of its
// own (PROXY_TO_PTHREAD), so the thread that delivers the input, the worker's or Node's
// event loop, stays free and hands each line over at once (browser_io.js calls the two
// functions below). The engine reads a queue in shared memory and may block on it as on a
// pipe: no suspension, no instrumented search.
#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>
#include <pthread.h>

#include <cstring>

#include "platform/stdin_source.h"

// A GUI sends short lines; the page never more than a position with its moves at once. A
// full queue drops nothing: the delivering side keeps the rest and offers it again.
constexpr int32_t QUEUE_BYTES = 1 << 16;

struct InputQueue {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  char bytes[QUEUE_BYTES];
  int32_t begin = 0, end = 0;  // ring positions, end - begin bytes held
  bool ended = false;
};

static InputQueue input_queue;

extern "C" {
// Takes what fits and returns how much that was. It never waits: the main thread that
// calls it also prints the engine's output, and an engine waiting for room to print would
// never read the rest of the input.
EMSCRIPTEN_KEEPALIVE int32_t quorvik_input_push(const char* src, int32_t n) {
  InputQueue& q = input_queue;
  pthread_mutex_lock(&q.lock);
  const int32_t room = QUEUE_BYTES - (q.end - q.begin);
  const int32_t take = n < room ? n : room;
  for (int32_t i = 0; i < take; i++) q.bytes[(q.end + i) % QUEUE_BYTES] = src[i];
  q.end += take;
  if (take > 0) pthread_cond_broadcast(&q.changed);
  pthread_mutex_unlock(&q.lock);
  return take;
}

EMSCRIPTEN_KEEPALIVE void quorvik_input_end() {
  InputQueue& q = input_queue;
  pthread_mutex_lock(&q.lock);
  q.ended = true;
  pthread_cond_broadcast(&q.changed);
  pthread_mutex_unlock(&q.lock);
}
}

int32_t stdin_source_read(char* dst, int32_t room, bool wait) {
  InputQueue& q = input_queue;
  pthread_mutex_lock(&q.lock);
  while (wait && q.end == q.begin && !q.ended) pthread_cond_wait(&q.changed, &q.lock);
  int32_t got = q.end - q.begin;
  if (got > room) got = room;
  for (int32_t i = 0; i < got; i++) dst[i] = q.bytes[(q.begin + i) % QUEUE_BYTES];
  q.begin += got;
  // Keeps the ring positions small; the count of held bytes is what matters.
  if (q.begin >= QUEUE_BYTES) {
    q.begin -= QUEUE_BYTES;
    q.end -= QUEUE_BYTES;
  }
  const bool at_end = got == 0 && q.ended;
  if (got > 0) pthread_cond_broadcast(&q.changed);
  pthread_mutex_unlock(&q.lock);
  return at_end ? -1 : got;
}

void stdin_source_reset() {}
#endif
