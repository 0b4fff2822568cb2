// Clock allocation. The soft limit spreads the remaining time over the expected number of
// moves; the hard limit lets one hard iteration run up to three times longer but never
// spends more than two fifths of what is left.
#include "search/timeman.h"

#include <algorithm>

#include "platform/platform.h"

int32_t move_overhead_ms = 0;

// Moves still expected in the game, by remaining time: short clocks plan for many moves
// so that a bad position does not lose on time.
static int64_t moves_to_go(int64_t avail) {
  static const struct {
    int64_t below;
    int64_t moves;
  } table[] = {{1000, 60}, {5000, 40}, {15000, 30}};
  for (const auto& row : table)
    if (avail < row.below) return row.moves;
  return 25;
}

static void clock_limits(TimeBudget& budget, const SearchLimits& limits, int side) {
  if (limits.infinite || limits.depth > 0 || limits.nodes > 0) {
    budget.soft_limit = budget.hard_limit = TIME_UNLIMITED;
    return;
  }
  if (limits.movetime > 0) {
    budget.soft_limit = budget.hard_limit = int64_t(limits.movetime) - MOVETIME_MARGIN_MS - move_overhead_ms;
    return;
  }
  int64_t time = side == WHITE ? limits.wtime : limits.btime;
  const int32_t inc = side == WHITE ? limits.winc : limits.binc;
  // A mate search without a clock runs to its own depth limit, not to the missing
  // clock's few milliseconds.
  if (limits.mate > 0 && time <= 0) {
    budget.soft_limit = budget.hard_limit = TIME_UNLIMITED;
    return;
  }
  // A missing clock stands for a short one; a real one first loses what the interface
  // spends in transit.
  time = time <= 0 ? 100 : time - move_overhead_ms;
  const int64_t avail = std::max<int64_t>(time - TIME_RESERVE_MS, 10);
  const int64_t mtg = limits.movestogo > 0 ? limits.movestogo : moves_to_go(avail);
  // 64-bit: an absurd increment from the GUI must not overflow.
  int64_t soft = avail / mtg + (3 * int64_t(inc)) / 4;
  const int64_t cap = (2 * avail) / 5;
  int64_t hard = std::min(3 * soft, cap);
  soft = std::max<int64_t>(std::min(soft, hard), 5);
  hard = std::max<int64_t>(hard, 10);
  budget.soft_limit = soft;
  budget.hard_limit = hard;
}

void allocate_time(TimeBudget& budget, const SearchLimits& limits, int side) {
  budget.start = now_ms();
  budget.node_limit = limits.nodes > 0 ? static_cast<uint64_t>(limits.nodes) : 0;
  budget.until_stopped = limits.infinite && limits.depth <= 0 && limits.nodes <= 0;
  clock_limits(budget, limits, side);
  budget.ponderhit_soft = budget.soft_limit;
  budget.ponderhit_hard = budget.hard_limit;
  // No clock of ours runs while the interface ponders.
  if (limits.ponder) budget.soft_limit = budget.hard_limit = TIME_UNLIMITED;
}

void start_clock_at_ponderhit(TimeBudget& budget, int64_t elapsed) {
  budget.soft_limit = budget.ponderhit_soft >= TIME_UNLIMITED ? TIME_UNLIMITED : elapsed + budget.ponderhit_soft;
  budget.hard_limit = budget.ponderhit_hard >= TIME_UNLIMITED ? TIME_UNLIMITED : elapsed + budget.ponderhit_hard;
}
