// Time allocation from the go parameters, every row of the worked table.
#include "search/timeman.h"

#include <gtest/gtest.h>

#include <string>

#include "position/position.h"
#include "test_support.h"

namespace {

SearchLimits limits_of(std::initializer_list<std::pair<const char*, int>> fields) {
  SearchLimits l = {};
  for (const auto& f : fields) {
    const std::string name = f.first;
    if (name == "nodes") {
      l.nodes = f.second;
      continue;
    }
    int32_t* slot = name == "wtime"       ? &l.wtime
                    : name == "btime"     ? &l.btime
                    : name == "winc"      ? &l.winc
                    : name == "binc"      ? &l.binc
                    : name == "movestogo" ? &l.movestogo
                    : name == "movetime"  ? &l.movetime
                    : name == "depth"     ? &l.depth
                    : name == "mate"      ? &l.mate
                    : name == "ponder"    ? &l.ponder
                                          : &l.infinite;
    *slot = f.second;
  }
  return l;
}

TEST(TimeManagement, WorkedTable) {
  const struct {
    const char* name;
    SearchLimits limits;
    int side;
    int64_t soft, hard;
    int32_t move_overhead = 0;
  } cases[] = {
      {"wtime 60000", limits_of({{"wtime", 60000}}), WHITE, 2396, 7188},
      {"wtime 300000 winc 3000", limits_of({{"wtime", 300000}, {"winc", 3000}}), WHITE, 10818, 32454},
      {"wtime 300000: a long clock plans for 35 moves", limits_of({{"wtime", 300000}}), WHITE, 8568, 25704},
      {"wtime 59000: 25 moves below a minute", limits_of({{"wtime", 59000}}), WHITE, 2356, 7068},
      {"wtime 10000", limits_of({{"wtime", 10000}}), WHITE, 330, 990},
      {"wtime 3000 winc 2000", limits_of({{"wtime", 3000}, {"winc", 2000}}), WHITE, 1160, 1160},
      {"wtime 500", limits_of({{"wtime", 500}}), WHITE, 6, 18},
      {"wtime 10000 movestogo 1", limits_of({{"wtime", 10000}, {"movestogo", 1}}), WHITE, 3960, 3960},
      {"no parameters", limits_of({}), WHITE, 5, 10},
      {"movetime 1000", limits_of({{"movetime", 1000}}), WHITE, 990, 990},
      {"movetime 5", limits_of({{"movetime", 5}}), WHITE, -5, -5},
      {"movetime wins over the clock", limits_of({{"movetime", 1000}, {"wtime", 60000}}), WHITE, 990, 990},
      {"depth 8", limits_of({{"depth", 8}, {"movetime", 1000}}), WHITE, TIME_UNLIMITED, TIME_UNLIMITED},
      {"nodes 1000", limits_of({{"nodes", 1000}, {"wtime", 1000}}), WHITE, TIME_UNLIMITED, TIME_UNLIMITED},
      {"infinite", limits_of({{"infinite", 1}, {"wtime", 1000}}), WHITE, TIME_UNLIMITED, TIME_UNLIMITED},
      {"black to move without btime", limits_of({{"wtime", 60000}}), BLACK, 5, 10},
      {"black reads its own clock", limits_of({{"wtime", 10}, {"btime", 60000}, {"binc", 0}}), BLACK, 2396, 7188},
      // A mate search without a clock runs to its depth; with one, the clock decides.
      {"mate 3", limits_of({{"mate", 3}}), WHITE, TIME_UNLIMITED, TIME_UNLIMITED},
      {"mate 3 wtime 60000", limits_of({{"mate", 3}, {"wtime", 60000}}), WHITE, 2396, 7188},
      {"mate 3 movetime 1000", limits_of({{"mate", 3}, {"movetime", 1000}}), WHITE, 990, 990},
      // The increment is scaled in 64 bits: a huge one from a GUI must not overflow.
      {"huge increment", limits_of({{"wtime", 60000}, {"winc", 2000000000}}), WHITE, 23960, 23960},
      // Move Overhead is lost on every move the game may still last (120 moves, or the
      // movestogo), less the quarter of the increment the plan leaves unspent; a missing
      // clock stays the short default.
      // Past the horizon's overheads a move spends an eighth of its share of what is left.
      {"wtime 60000, overhead 1000", limits_of({{"wtime", 60000}}), WHITE, 61, 122, 1000},
      {"wtime 1300, overhead 10", limits_of({{"wtime", 1300}}), WHITE, 1, 2, 10},
      {"wtime 60000, overhead 200", limits_of({{"wtime", 60000}}), WHITE, 1436, 4308, 200},
      {"wtime 60000 winc 1000, overhead 500", limits_of({{"wtime", 60000}, {"winc", 1000}}), WHITE, 1946, 5838, 500},
      {"wtime 3000 winc 2000, overhead 500", limits_of({{"wtime", 3000}, {"winc", 2000}}), WHITE, 1160, 1160, 500},
      {"wtime 10000 movestogo 1, overhead 5000", limits_of({{"wtime", 10000}, {"movestogo", 1}}), WHITE, 1960, 1960,
       5000},
      // Near the end of the clock only the increment is spent, less the overhead and a
      // margin of 3 ms; at least 1 ms.
      {"overhead beyond the clock", limits_of({{"wtime", 300}}), WHITE, 1, 1, 5000},
      {"wtime 30 winc 10, overhead 10", limits_of({{"wtime", 30}, {"winc", 10}}), WHITE, 1, 1, 10},
      {"wtime 50 winc 20, overhead 8", limits_of({{"wtime", 50}, {"winc", 20}}), WHITE, 5, 9, 8},
      {"wtime 15 winc 20, overhead 8", limits_of({{"wtime", 15}, {"winc", 20}}), WHITE, 4, 4, 8},
      // An increment short of the overhead and the margin pays for no thinking: the move
      // spends an eighth of its share of what is left.
      {"wtime 150 winc 10, overhead 10", limits_of({{"wtime", 150}, {"winc", 10}}), WHITE, 1, 2, 10},
      {"wtime 1000 winc 10, overhead 10", limits_of({{"wtime", 1000}, {"winc", 10}}), WHITE, 1, 2, 10},
      {"no clock, overhead 1000", limits_of({}), WHITE, 5, 10, 1000},
      {"movetime 1000, overhead 200", limits_of({{"movetime", 1000}}), WHITE, 790, 790, 200},
      {"depth 8, overhead 200", limits_of({{"depth", 8}}), WHITE, TIME_UNLIMITED, TIME_UNLIMITED, 200},
  };
  for (const auto& c : cases) {
    move_overhead_ms = c.move_overhead;
    TimeBudget b;
    allocate_time(b, c.limits, c.side);
    EXPECT_EQ(b.soft_limit, c.soft) << c.name;
    EXPECT_EQ(b.hard_limit, c.hard) << c.name;
  }
  move_overhead_ms = 0;
}

// Whatever the clock, the increment and the overhead, no move spends the reserve or its own
// overhead, and the moves the plan expects, each with its overhead, fit in the clock.
TEST(TimeManagement, ThePlanKeepsTheReserveAndTheOverheadOfEveryExpectedMove) {
  for (int32_t clock : {150, 400, 1000, 3000, 8000, 30000, 60000, 600000}) {
    for (int32_t inc : {0, 50, 1000}) {
      for (int32_t overhead : {0, 10, 150, 200, 1000}) {
        move_overhead_ms = overhead;
        TimeBudget b;
        allocate_time(b, limits_of({{"wtime", clock}, {"winc", inc}}), WHITE);
        SCOPED_TRACE(std::to_string(clock) + "+" + std::to_string(inc) + " overhead " + std::to_string(overhead));
        const int64_t spendable = clock - TIME_RESERVE_MS - overhead;
        // The floors (a first iteration always runs) apply only where nothing is left.
        if (spendable >= 10) {
          EXPECT_LE(b.hard_limit, spendable);
        }
        EXPECT_LE(b.soft_limit, b.hard_limit);
        // Sudden death with room for the overheads of the longest plan (60 moves): 25
        // moves at the soft limit, each with its overhead, leave the reserve.
        if (inc == 0 && clock - TIME_RESERVE_MS >= 60 * (overhead + 10)) {
          EXPECT_LE((b.soft_limit + overhead) * 25, clock - TIME_RESERVE_MS);
        }
      }
    }
  }
  move_overhead_ms = 0;
}

// Sudden death behind a lag: a game that spends the hard limit on every move and loses the
// lag besides still lasts well beyond the moves the plan spends its time on, since what is
// kept back for the overheads goes to the overheads.
TEST(TimeManagement, SuddenDeathBehindALagLastsBeyondTheHorizon) {
  const struct {
    int32_t clock, lag, overhead;  // the overhead the plan keeps back: the lag and a quarter
    int moves;
  } cases[] = {{3000, 8, 10, 170}, {10000, 20, 25, 170}, {30000, 150, 187, 140}};
  for (const auto& c : cases) {
    move_overhead_ms = c.overhead;
    int64_t clock = c.clock;
    int moves = 0;
    while (moves < 400) {
      TimeBudget b;
      allocate_time(b, limits_of({{"wtime", static_cast<int32_t>(clock)}}), WHITE);
      clock -= b.hard_limit + c.lag;
      if (clock <= 0) break;
      ++moves;
    }
    EXPECT_GE(moves, c.moves) << moves << " moves, " << c.clock << " ms behind a " << c.lag << " ms lag";
  }
  // An increment that barely pays for the lag: the clock keeps what was kept back instead
  // of draining to its last milliseconds, where any delay flags.
  move_overhead_ms = 10;
  int64_t clock = 1000;
  for (int move = 0; move < 300; ++move) {
    TimeBudget b;
    allocate_time(b, limits_of({{"wtime", static_cast<int32_t>(clock)}, {"winc", 10}}), WHITE);
    clock += 10 - b.hard_limit - 8;
  }
  EXPECT_GE(clock, 500);
  move_overhead_ms = 0;
}

// The interface's lag is read off the clocks of two moves of one game: what should be left
// (clock - time to bestmove + increment) against what the next go brings.
TEST(TimeManagement, LagIsLearntFromConsecutiveMovesOfAGame) {
  engine_setup();
  static Position pos, other;  // large records: not on the stack
  pos = position_from(START_FEN);
  LagWatch w = {false, 0, 0, 0, 0, 0, -1, 0, 0};
  uint64_t now = 100000;
  int32_t clock = 30000;
  const int32_t lag = 150;
  const int moves[][2] = {{12, 28}, {52, 36}, {6, 21}, {57, 42}};  // e2e4 e7e5 g1f3 b8c6
  for (int i = 0; i < 4; i += 2) {
    lag_watch_go(w, limits_of({{"wtime", clock}}), pos, now);
    const int64_t think = 400;
    now += think;
    lag_watch_answered(w, now);
    clock -= static_cast<int32_t>(think) + lag;
    make_move(pos, encode_move(moves[i][0], moves[i][1], KIND_QUIET));
    make_move(pos, encode_move(moves[i + 1][0], moves[i + 1][1], KIND_QUIET));
    now += 1000;  // the opponent's move costs us nothing
  }
  lag_watch_go(w, limits_of({{"wtime", clock}}), pos, now);
  EXPECT_EQ(w.lag, lag);
  EXPECT_EQ(w.samples, 2);

  // The plan keeps it back like a Move Overhead a quarter larger.
  lag_watch = w;
  TimeBudget learnt, told;
  allocate_time(learnt, limits_of({{"wtime", 30000}}), WHITE);
  lag_watch = {};
  move_overhead_ms = lag + lag / 4;
  allocate_time(told, limits_of({{"wtime", 30000}}), WHITE);
  move_overhead_ms = 0;
  EXPECT_EQ(learnt.soft_limit, told.soft_limit);
  EXPECT_EQ(learnt.hard_limit, told.hard_limit);

  // Another game, a ponder search or a clock that grew (a new time control) teach nothing.
  other = position_from("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  LagWatch fresh = {false, 0, 0, 0, 0, 0, -1, 0, 0};
  lag_watch_go(fresh, limits_of({{"wtime", 30000}}), pos, now);
  lag_watch_answered(fresh, now + 100);
  lag_watch_go(fresh, limits_of({{"wtime", 20000}}), other, now + 200);
  EXPECT_EQ(fresh.samples, 0);
  lag_watch_go(w, limits_of({{"wtime", clock}, {"ponder", 1}}), pos, now);
  EXPECT_FALSE(w.armed);
}

// While the GUI ponders no limit runs. At the ponderhit a clock's plan counts the time
// pondered (past its soft limit, the search ends at once), a move time starts.
TEST(TimeManagement, PonderLimitsAtThePonderhit) {
  const struct {
    const char* name;
    SearchLimits limits;
    int64_t elapsed;  // since the start, when the ponderhit came
    int64_t soft, hard;
  } cases[] = {
      {"wtime 60000, long ponder", limits_of({{"ponder", 1}, {"wtime", 60000}}), 5000, 2396, 5000},
      {"wtime 60000, short ponder", limits_of({{"ponder", 1}, {"wtime", 60000}}), 1000, 2396, 8188},
      {"movetime 5", limits_of({{"ponder", 1}, {"movetime", 5}}), 5000, 4995, 4995},
      {"depth 8", limits_of({{"ponder", 1}, {"depth", 8}}), 5000, TIME_UNLIMITED, TIME_UNLIMITED},
  };
  for (const auto& c : cases) {
    TimeBudget b;
    allocate_time(b, c.limits, WHITE);
    EXPECT_EQ(b.soft_limit, TIME_UNLIMITED) << c.name;
    EXPECT_EQ(b.hard_limit, TIME_UNLIMITED) << c.name;
    start_clock_at_ponderhit(b, c.elapsed);
    EXPECT_EQ(b.soft_limit, c.soft) << c.name;
    EXPECT_EQ(b.hard_limit, c.hard) << c.name;
  }
}

// A settled best move that took most of the nodes ends the search early, a new one or one
// that shares the nodes makes it go on, up to the hard limit; a move time or a depth keeps
// its own limit.
TEST(TimeManagement, TheSoftLimitFollowsHowSettledTheBestMoveIs) {
  TimeBudget clock;
  allocate_time(clock, limits_of({{"wtime", 60000}}), WHITE);
  ASSERT_EQ(clock.soft_limit, 2396);
  const struct {
    int stable;
    uint64_t best_nodes, all_nodes;
    int64_t soft;
  } cases[] = {
      {0, 50, 100, 4792},      // just changed, half the nodes: twice the limit
      {0, 10, 100, 6708},      // changed and took few nodes: 2 x 1.4, within the hard limit
      {2, 50, 100, 2875},      // a little settled
      {3, 50, 100, 2396},      // the plan itself
      {9, 90, 100, 1078},      // settled and took nine tenths: 0.75 x 0.6
      {9, 0, 0, 1797},         // no nodes counted: as half of them
  };
  for (const auto& c : cases)
    EXPECT_EQ(scaled_soft_limit(clock, c.stable, c.best_nodes, c.all_nodes), c.soft)
        << c.stable << " " << c.best_nodes << "/" << c.all_nodes;
  EXPECT_EQ(scaled_soft_limit(clock, 0, 0, 100), clock.hard_limit);

  TimeBudget fixed, deep;
  allocate_time(fixed, limits_of({{"movetime", 1000}}), WHITE);
  allocate_time(deep, limits_of({{"depth", 8}}), WHITE);
  EXPECT_EQ(scaled_soft_limit(fixed, 9, 90, 100), fixed.soft_limit);
  EXPECT_EQ(scaled_soft_limit(deep, 0, 0, 100), TIME_UNLIMITED);
}

TEST(TimeManagement, NodeLimitIsCarried) {
  TimeBudget b;
  allocate_time(b, limits_of({{"nodes", 5000}}), WHITE);
  EXPECT_EQ(b.node_limit, 5000u);
  allocate_time(b, limits_of({{"wtime", 5000}}), WHITE);
  EXPECT_EQ(b.node_limit, 0u);
}

}  // namespace
