// Clock allocation. The soft limit spreads the remaining time over the expected number of
// moves, each of which also loses the overhead; the hard limit lets one hard iteration run
// up to three times longer but never spends more than two fifths of what is left, nor the
// reserve.
#include "search/timeman.h"

#include <algorithm>

#include "platform/platform.h"

int32_t move_overhead_ms;
LagWatch lag_watch = {false, 0, 0, 0, 0, 0, -1, 0, 0};

// Moves still expected in the game, by remaining time: short clocks plan for many moves
// so that a bad position does not lose on time. A long clock plans for more again: a
// 25th of 300 s put 12 s of soft limit on the first move, up to 36 s once the best move
// kept changing (a GUI game spent 16 and 36 s on its first two moves), where a minute
// more search in the opening buys less than the same minute in the middlegame.
static int64_t moves_to_go(int64_t avail) {
  static const struct {
    int64_t below;
    int64_t moves;
  } table[] = {{1000, 60}, {5000, 40}, {15000, 30}, {60000, 25}};
  for (const auto& row : table)
    if (avail < row.below) return row.moves;
  return 35;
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
  // A mate search without a clock runs until the mate, not to the missing clock's few
  // milliseconds.
  if (limits.mate > 0 && time <= 0) {
    budget.soft_limit = budget.hard_limit = TIME_UNLIMITED;
    return;
  }
  // A missing clock stands for a short one, of which no transit is known.
  const bool clocked = time > 0;
  const int64_t overhead = clocked ? planned_overhead() : 0;
  if (!clocked) time = 100;
  const int64_t base = std::max<int64_t>(time - TIME_RESERVE_MS, 10);
  const int64_t mtg = limits.movestogo > 0 ? limits.movestogo : moves_to_go(base);
  // Each expected move loses the overhead, less the quarter of the increment that the soft
  // limit leaves unspent. 64-bit: an absurd increment from the GUI must not overflow.
  const int64_t lost_per_move = std::max<int64_t>(overhead - int64_t(inc) / 4, 0);
  const int64_t horizon = limits.movestogo > 0 ? mtg : std::max(mtg, OVERHEAD_HORIZON_MOVES);
  const int64_t avail = std::max<int64_t>(base - lost_per_move * horizon, 10);
  int64_t soft = avail / mtg + (3 * int64_t(inc)) / 4;
  // What the clock itself gives a move, beyond the time kept back and the increment.
  const int64_t planned_ms = avail / mtg;
  // An increment that does not even pay for the overhead and the margin leaves nothing
  // for thinking but what is left on the clock.
  const bool increment_short = int64_t(inc) - overhead - CLOCK_END_MARGIN_MS <= 0;
  // This move's own overhead and the reserve are never spent.
  const int64_t spendable = time - TIME_RESERVE_MS - overhead;
  const int64_t cap = std::min((2 * avail) / 5, spendable);
  int64_t hard = std::min(3 * soft, cap);
  soft = std::max<int64_t>(std::min(soft, hard), 5);
  hard = std::max<int64_t>(hard, 10);
  // Once the clock holds no more than the overheads of the horizon, those floors spend 5 to
  // 10 ms a move beyond the overhead and drain the kept-back time long before the horizon:
  // 3000+0 behind an 8 ms lag flagged 3 games in 50, at moves 131 to 135, and 1000+10
  // behind the same lag drained to its last 13 ms and flagged 1 game in 50. There, unless
  // the increment pays for more, a move spends a small share of what is left, which
  // shrinks with the clock, so that the kept-back time lasts about as many moves as it
  // was kept for. The first iteration runs whatever the limit.
  if (lost_per_move > 0 && increment_short && planned_ms < RESERVE_FLOOR_MS) {
    const int64_t left = std::max<int64_t>(spendable, 0);
    soft = std::max<int64_t>(left / (RESERVE_SHARE * horizon), 1);
    hard = std::max<int64_t>(std::min(2 * soft, left), 1);
  }
  // Once the plan reaches into the reserve, those floors spend more than the increment
  // brings back after the lag: the clock then shrinks by a few ms a move until it flags
  // (1000+10 behind an 8 ms lag flagged in 5 of 6 games, spending 5 to 10 ms with 10 to 40
  // left). There only the increment is spent, less the lag and a margin.
  if (clocked && spendable < hard) {
    const int64_t keep = overhead + CLOCK_END_MARGIN_MS;
    hard = std::max<int64_t>(std::min({hard, int64_t(inc) - keep, time - keep}), 1);
    soft = std::min(soft, hard);
  }
  budget.soft_limit = soft;
  budget.hard_limit = hard;
}

void allocate_time(TimeBudget& budget, const SearchLimits& limits, int side) {
  budget.start = now_ms();
  budget.node_limit = limits.nodes > 0 ? static_cast<uint64_t>(limits.nodes) : 0;
  // A mate search without a clock ends only by the mate or a stop, as an infinite one.
  const int32_t clock = side == WHITE ? limits.wtime : limits.btime;
  const bool mate_only = limits.mate > 0 && limits.movetime <= 0 && clock <= 0;
  budget.until_stopped = (limits.infinite || mate_only) && limits.depth <= 0 && limits.nodes <= 0;
  clock_limits(budget, limits, side);
  budget.scalable = limits.movetime <= 0 && budget.soft_limit < TIME_UNLIMITED;
  budget.ponderhit_soft = budget.soft_limit;
  budget.ponderhit_hard = budget.hard_limit;
  // No clock of ours runs while the interface ponders.
  if (limits.ponder) budget.soft_limit = budget.hard_limit = TIME_UNLIMITED;
}

int64_t scaled_soft_limit(const TimeBudget& budget, int stable, uint64_t best_nodes, uint64_t all_nodes) {
  if (!budget.scalable || budget.soft_limit >= TIME_UNLIMITED) return budget.soft_limit;
  constexpr int last = int(sizeof(STABILITY_SCALE) / sizeof(STABILITY_SCALE[0])) - 1;
  const int64_t by_stability = STABILITY_SCALE[stable < last ? stable : last];
  const int64_t share = all_nodes ? int64_t(best_nodes * 100 / all_nodes) : 50;
  const int64_t by_nodes = NODE_SCALE_BASE - share;
  const int64_t soft = budget.soft_limit * by_stability * by_nodes / 10000;
  return soft < budget.hard_limit ? soft : budget.hard_limit;
}

void start_clock_at_ponderhit(TimeBudget& budget, int64_t elapsed) {
  // The ponder search was this move's thinking, done on the other side's clock: it counts
  // toward the plan, and a ponder that has spent the plan already answers at once. Our own
  // clock, which runs from now, still bounds the rest by the hard limit. (At 1+2 a hit
  // after a long ponder otherwise spent a whole new budget, up to 6.4 s.) A move time is
  // the interface's own request, from the ponderhit on.
  if (budget.scalable && budget.ponderhit_soft < TIME_UNLIMITED) {
    budget.soft_limit = budget.ponderhit_soft;
    budget.hard_limit = elapsed >= budget.ponderhit_soft ? elapsed : elapsed + budget.ponderhit_hard;
    return;
  }
  budget.soft_limit = budget.ponderhit_soft >= TIME_UNLIMITED ? TIME_UNLIMITED : elapsed + budget.ponderhit_soft;
  budget.hard_limit = budget.ponderhit_hard >= TIME_UNLIMITED ? TIME_UNLIMITED : elapsed + budget.ponderhit_hard;
}

int32_t planned_overhead() {
  const int32_t learnt = lag_watch.lag + lag_watch.lag / 4;
  return move_overhead_ms > learnt ? move_overhead_ms : learnt;
}

void lag_watch_go(LagWatch& w, const SearchLimits& limits, const Position& pos, uint64_t now) {
  const int64_t clock = pos.side == WHITE ? limits.wtime : limits.btime;
  const int64_t inc = pos.side == WHITE ? limits.winc : limits.binc;
  // The last go searched the position two plies back in this game, with the same side.
  const bool continues = w.armed && w.used >= 0 && clock > 0 && !limits.ponder && w.side == pos.side &&
                         pos.history_len >= 2 && pos.history[pos.history_len - 2].key == w.key;
  if (continues) {
    const int64_t measured = w.clock - w.used + w.inc - clock;
    if (measured >= 0 && measured <= LAG_MAX_MS) {
      const int32_t m = static_cast<int32_t>(measured);
      // A rise is believed sooner than a fall: losing on time costs more than a little
      // thinking time.
      if (w.samples == 0)
        w.lag = m;
      else
        w.lag = m > w.lag ? (w.lag + m + 1) / 2 : (3 * w.lag + m) / 4;
      ++w.samples;
    }
  }
  // A ponder search's clock starts at the ponderhit, which the watch does not see.
  w.armed = clock > 0 && !limits.ponder;
  w.key = pos.key;
  w.side = pos.side;
  w.clock = clock;
  w.inc = inc;
  w.start = now;
  w.used = -1;
}

void lag_watch_answered(LagWatch& w, uint64_t now) {
  if (w.armed && w.used < 0) w.used = static_cast<int64_t>(now - w.start);
}
