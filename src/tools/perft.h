// Move-generation counting: perft, the per-move divide and the built-in suite.
#pragma once

#include <cstdint>

#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct PerftCase {
  const char* fen;
  int32_t depth;
  uint64_t expected;
  const char* label;
};

constexpr int PERFT_SUITE_SIZE = 6;
extern const PerftCase PERFT_SUITE[PERFT_SUITE_SIZE];

// ---- Functions -------------------------------------------------------------

// Leaf count of the legal move tree; the position is unchanged afterwards. Depths that
// would run past the position's history are cut to what it can hold.
uint64_t perft(Position& pos, int depth);

void perft_divide(Position& pos, int depth);

// Runs the suite on a position of its own; returns the number of rows that passed.
int perft_suite();
