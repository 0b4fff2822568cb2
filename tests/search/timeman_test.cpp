// Time allocation from the go parameters, every row of the worked table.
#include "search/timeman.h"

#include <gtest/gtest.h>

namespace {

SearchLimits limits_of(std::initializer_list<std::pair<const char*, int>> fields) {
  SearchLimits l = {};
  for (const auto& f : fields) {
    const std::string name = f.first;
    int32_t* slot = name == "wtime"       ? &l.wtime
                    : name == "btime"     ? &l.btime
                    : name == "winc"      ? &l.winc
                    : name == "binc"      ? &l.binc
                    : name == "movestogo" ? &l.movestogo
                    : name == "movetime"  ? &l.movetime
                    : name == "depth"     ? &l.depth
                    : name == "nodes"     ? &l.nodes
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
      {"wtime 300000 winc 3000", limits_of({{"wtime", 300000}, {"winc", 3000}}), WHITE, 14246, 42738},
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
      // Move Overhead comes off a given clock (and a fixed move time) before anything
      // else; a missing clock stays the short default.
      {"wtime 60000, overhead 1000", limits_of({{"wtime", 60000}}), WHITE, 2356, 7068, 1000},
      {"wtime 3000 winc 2000, overhead 500", limits_of({{"wtime", 3000}, {"winc", 2000}}), WHITE, 960, 960, 500},
      {"wtime 10000 movestogo 1, overhead 5000", limits_of({{"wtime", 10000}, {"movestogo", 1}}), WHITE, 1960, 1960,
       5000},
      {"overhead beyond the clock", limits_of({{"wtime", 300}}), WHITE, 5, 10, 5000},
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

// While the GUI ponders no limit runs; the go's own limits start at the ponderhit.
TEST(TimeManagement, PonderLimitsStartAtThePonderhit) {
  const struct {
    const char* name;
    SearchLimits limits;
    int64_t soft, hard;  // 5000 ms after the start, when the ponderhit came
  } cases[] = {
      {"wtime 60000", limits_of({{"ponder", 1}, {"wtime", 60000}}), 7396, 12188},
      {"movetime 5", limits_of({{"ponder", 1}, {"movetime", 5}}), 4995, 4995},
      {"depth 8", limits_of({{"ponder", 1}, {"depth", 8}}), TIME_UNLIMITED, TIME_UNLIMITED},
  };
  for (const auto& c : cases) {
    TimeBudget b;
    allocate_time(b, c.limits, WHITE);
    EXPECT_EQ(b.soft_limit, TIME_UNLIMITED) << c.name;
    EXPECT_EQ(b.hard_limit, TIME_UNLIMITED) << c.name;
    start_clock_at_ponderhit(b, 5000);
    EXPECT_EQ(b.soft_limit, c.soft) << c.name;
    EXPECT_EQ(b.hard_limit, c.hard) << c.name;
  }
}

TEST(TimeManagement, NodeLimitIsCarried) {
  TimeBudget b;
  allocate_time(b, limits_of({{"nodes", 5000}}), WHITE);
  EXPECT_EQ(b.node_limit, 5000u);
  allocate_time(b, limits_of({{"wtime", 5000}}), WHITE);
  EXPECT_EQ(b.node_limit, 0u);
}

}  // namespace
