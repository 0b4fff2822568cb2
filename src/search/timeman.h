// Time management: turns the clock parameters of a go into a soft and a hard limit.
#pragma once

#include <cstdint>

#include "search/limits.h"

// ---- Data ------------------------------------------------------------------

struct TimeBudget {
  uint64_t start;  // monotonic clock, milliseconds
  int64_t soft_limit;  // no new iteration once passed
  int64_t hard_limit;  // the running iteration is stopped once passed
  uint64_t node_limit;  // go nodes: stop once this many nodes are visited; 0 = none
  bool until_stopped;   // go infinite without a depth or node limit: only a stop ends it
  // go ponder: the clock limits, counted from the ponderhit; until then both limits above
  // are unlimited.
  int64_t ponderhit_soft;
  int64_t ponderhit_hard;
};

constexpr int64_t TIME_UNLIMITED = (int64_t(1) << 62) - 1;

// Kept back from the clock for the interface's own delays.
constexpr int64_t TIME_RESERVE_MS = 100;
// A fixed move time is cut by this much so that bestmove arrives before the deadline.
constexpr int64_t MOVETIME_MARGIN_MS = 10;

// The Move Overhead option, milliseconds: what the interface loses between the engine and
// the clock on every move, taken off the clock before the limits are computed.
extern int32_t move_overhead_ms;

// ---- Functions -------------------------------------------------------------

void allocate_time(TimeBudget& budget, const SearchLimits& limits, int side);

// The interface's move was the predicted one: the clock limits start now, elapsed ms after
// the search began.
void start_clock_at_ponderhit(TimeBudget& budget, int64_t elapsed);
