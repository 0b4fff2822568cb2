// Time management: turns the clock parameters of a go into a soft and a hard limit.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "position/position.h"
#include "search/limits.h"

// ---- Data ------------------------------------------------------------------

struct TimeBudget {
  uint64_t start;  // monotonic clock, milliseconds
  int64_t soft_limit;  // no new iteration once passed
  int64_t hard_limit;  // the running iteration is stopped once passed
  uint64_t node_limit;  // go nodes: stop once this many nodes are visited; 0 = none
  bool until_stopped;   // go infinite (or mate) without other limits: only a stop ends it
  // go ponder: the clock limits, counted from the ponderhit; until then both limits above
  // are unlimited.
  int64_t ponderhit_soft;
  int64_t ponderhit_hard;
  // A clock's plan (no move time, depth, nodes or infinite): the soft limit then moves
  // with how settled the best move is.
  bool scalable;
};

constexpr int64_t TIME_UNLIMITED = (int64_t(1) << 62) - 1;

// Never planned: what is left on the clock after any move, beyond the overhead.
constexpr int64_t TIME_RESERVE_MS = 100;
// Without movestogo the overhead is kept back for this many moves at least: a game without
// increment may go on long after the moves the plan spends its time on, and each move
// costs the overhead however little it thinks. Self-play at 30+0 behind a 150 ms lag with
// Move Overhead 200 reached the kept-back time by move 30 and then drained it by the lag
// alone; three games in twenty lasted beyond 130 moves, and 50 moves flagged one game in
// twenty, 100 moves one (at move 148).
constexpr int64_t OVERHEAD_HORIZON_MOVES = 120;
// Where the plan leaves a move less than this, the clock is in the time kept back for the
// overheads, and a move there spends 1/RESERVE_SHARE of its share of what is left: the
// overhead of each move then takes most of the kept-back time, as it was kept for.
constexpr int64_t RESERVE_FLOOR_MS = 5;
constexpr int64_t RESERVE_SHARE = 8;
// Near the end of the clock a move keeps back this much beyond the overhead: the search
// stops a little after its hard limit, and a learnt lag varies from move to move.
constexpr int64_t CLOCK_END_MARGIN_MS = 3;
// The soft limit's factor in percent by the iterations the best move has stood, the last
// for all beyond; and by the best move's share of the nodes, (NODE_SCALE_BASE - share)
// percent, from 50 when it took them all to 150 when it took none.
constexpr int32_t STABILITY_SCALE[] = {200, 150, 120, 100, 85, 75};
constexpr int32_t NODE_SCALE_BASE = 150;
// A fixed move time is cut by this much so that bestmove arrives before the deadline.
constexpr int64_t MOVETIME_MARGIN_MS = 10;

// The Move Overhead option, milliseconds: what the interface loses between the engine and
// the clock on every move. The plan keeps it back for each move it expects.
extern int32_t move_overhead_ms;

// What the interface loses per move beyond the engine's own thinking, learnt from the
// clocks of consecutive moves of a game: the clock that should be left (the last one,
// less the time to bestmove, plus the increment) against the one the next go brings.
struct LagWatch {
  bool armed;  // the last go was a clocked move
  uint64_t key;  // its position
  int32_t side;
  int64_t clock;  // its clock and increment
  int64_t inc;
  uint64_t start;  // when it came
  int64_t used;  // milliseconds to its bestmove; -1 until then
  int32_t lag;  // the estimate; 0 until one is measured
  int32_t samples;
};

// A measured loss beyond this is no interface's lag but a game taken back or resumed.
constexpr int64_t LAG_MAX_MS = 1000;

extern LagWatch lag_watch;

// ---- Functions -------------------------------------------------------------

void allocate_time(TimeBudget& budget, const SearchLimits& limits, int side);

// The soft limit once an iteration has ended: shorter when the best move has stood for
// several iterations and its subtree took most of the nodes, longer when it has just
// changed or shares the nodes with others; never past the hard limit.
// stable: iterations the best move has stood unchanged (0: it changed in the last one).
int64_t scaled_soft_limit(const TimeBudget& budget, int stable, uint64_t best_nodes, uint64_t all_nodes);

// A go arrived at now (ms) for pos: measures the lag when it continues the game of the
// last go, and watches this one.
void lag_watch_go(LagWatch& w, const SearchLimits& limits, const Position& pos, uint64_t now);
// Its bestmove went out at now.
void lag_watch_answered(LagWatch& w, uint64_t now);

// What the clock plan keeps back per move: the option, or the measured lag and a quarter
// more when larger (a lag is learnt from past moves, and the next ones may lose more).
int32_t planned_overhead();

// The interface's move was the predicted one: the clock limits start now, elapsed ms after
// the search began.
void start_clock_at_ponderhit(TimeBudget& budget, int64_t elapsed);

// Milliseconds since the budget's search started.
inline int64_t budget_elapsed_ms(const TimeBudget& budget) { return static_cast<int64_t>(now_ms() - budget.start); }
