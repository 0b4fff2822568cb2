// The engine's own pseudo-random numbers, for the choices a strength level makes. One
// stream for the whole program: seeded once at start-up, or fixed by the `seed` command
// so that a test can replay the same choices.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

struct RandomState {
  uint64_t state;
};

extern RandomState engine_random;

// ---- Functions -------------------------------------------------------------

void random_seed(uint64_t seed);
// A seed that differs from run to run: the clocks and where the program was loaded.
uint64_t random_startup_seed();
uint64_t random_next();
// Uniform in [0, 1).
double random_unit();
