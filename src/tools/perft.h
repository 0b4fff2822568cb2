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
// would run past the position's history are cut to what it can hold. The last ply is
// counted without making its moves.
uint64_t perft(Position& pos, int depth);

// The same count with every leaf made, tested and taken back: the reference that the
// counting of the last ply is checked against.
uint64_t perft_by_making(Position& pos, int depth);

// Prints the count under each legal move and the total. With should_stop, which is asked
// now and then, the count ends early once it answers true, and no total is printed.
void perft_divide(Position& pos, int depth, bool (*should_stop)() = nullptr);

// Runs the suite on a position of its own; returns the number of rows that passed.
int perft_suite();
