// Fixed-depth benchmark over five positions: node total (the search's signature) and speed.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

constexpr int BENCH_POSITION_COUNT = 5;
extern const char* const BENCH_FENS[BENCH_POSITION_COUNT];

// ---- Functions -------------------------------------------------------------

// Searches each position from cleared tables to depth; prints the searches and a summary.
void run_bench(int depth);
// The same searches without a word of output: their node total, the signature of the
// search, the evaluation and move generation at the options in force.
uint64_t bench_nodes(int depth);
