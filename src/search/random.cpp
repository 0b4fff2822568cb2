// splitmix64: a 64-bit counter pushed through a strong mixer. Every seed, 0 included, gives
// a full-period stream, and the few numbers a game draws need nothing stronger.
#include "search/random.h"

#include <cstdint>
#include <ctime>

#include "platform/platform.h"

RandomState engine_random = {0};

static uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void random_seed(uint64_t seed) { engine_random.state = seed; }

uint64_t random_startup_seed() {
  // Two engines that a tournament manager starts in the same millisecond still differ by
  // their load address, which the system randomises per process.
  static const int here = 0;
  const uint64_t calendar = static_cast<uint64_t>(std::time(nullptr));
  return mix(calendar) ^ mix(now_ms() + 1) ^ mix(reinterpret_cast<uintptr_t>(&here));
}

uint64_t random_next() {
  engine_random.state += 0x9e3779b97f4a7c15ULL;
  return mix(engine_random.state);
}

double random_unit() { return static_cast<double>(random_next() >> 11) * (1.0 / 9007199254740992.0); }
