// The logarithmic reduction table and the late-move reduction built on it.
#include <gtest/gtest.h>

#include "search/search_fixture.h"

namespace {

// The samples are those of base 0.75 and divisor 2.25.
TEST(Reduction, TableSamples) {
  const PinnedParams pinned({{&SearchParams::lmr_base, 75}, {&SearchParams::lmr_divisor, 225}});
  const struct {
    int d, m, r;
  } cases[] = {{3, 4, 1}, {8, 10, 2}, {10, 10, 3}, {20, 32, 5}, {64, 64, 8}, {127, 255, 12}, {0, 50, 0}, {50, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(reduction_table[c.d][c.m], c.r) << c.d << " " << c.m;
}

TEST(Reduction, LateMoveReductionExamples) {
  const PinnedParams pinned({{&SearchParams::lmr_base, 75},
                             {&SearchParams::lmr_divisor, 225},
                             {&SearchParams::lmr_history_divisor, 8192}});
  EXPECT_EQ(lmr_reduction(10, 10, true, true, 0), 2);  // 3 - 1 for the PV node
  EXPECT_EQ(lmr_reduction(10, 10, true, true, -16384), 4);
  EXPECT_EQ(lmr_reduction(10, 10, false, false, 0), 4);
  EXPECT_EQ(lmr_reduction(10, 10, false, true, 2 * 16384), 0);  // never below 0
  EXPECT_EQ(lmr_reduction(10, 10, false, true, 8191), 3);  // truncation toward zero
  EXPECT_EQ(lmr_reduction(10, 10, false, true, -8191), 3);
  EXPECT_EQ(lmr_reduction(200, 400, false, true, 0), 12);  // indices stay inside the table
}

}  // namespace
