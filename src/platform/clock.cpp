#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

// GetTickCount64 moves in steps of about 15.6 ms, enough to overrun a 100 ms move by its
// whole margin; the performance counter resolves far below a millisecond. Its frequency is
// fixed at boot, so it is read once.
static uint64_t counter_frequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<uint64_t>(f.QuadPart);
}

static const uint64_t COUNTER_FREQUENCY = counter_frequency();

uint64_t now_ms() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const uint64_t t = static_cast<uint64_t>(c.QuadPart);
  // Whole seconds and the rest apart, so that t * 1000 cannot overflow after a long uptime.
  return t / COUNTER_FREQUENCY * 1000u + t % COUNTER_FREQUENCY * 1000u / COUNTER_FREQUENCY;
}
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The browser's performance clock (Node's too), in fractions of a millisecond.
uint64_t now_ms() { return static_cast<uint64_t>(emscripten_get_now()); }
#else
#include <time.h>

uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
#endif
