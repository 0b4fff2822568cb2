// Reading the go parameters into SearchLimits.
#include <gtest/gtest.h>

#include "uci/uci.h"

namespace {

struct GoCase {
  const char* line;
  SearchLimits want;  // wtime btime winc binc movestogo movetime depth nodes infinite
};

const GoCase GO_CASES[] = {
    {"go", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"go depth 6", {0, 0, 0, 0, 0, 0, 6, 0, 0}},
    {"go binc 30 winc 20 btime 900 wtime 1000", {1000, 900, 20, 30, 0, 0, 0, 0, 0}},
    {"go   wtime   5000    movestogo 12 ", {5000, 0, 0, 0, 12, 0, 0, 0, 0}},
    {"go movetime 250 nodes 100000", {0, 0, 0, 0, 0, 250, 0, 100000, 0}},
    {"go infinite", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    // Unknown words, and the moves after searchmoves, are passed over.
    {"go ponder searchmoves e2e4 d2d4 wtime 100 btime 200", {100, 200, 0, 0, 0, 0, 0, 0, 0}},
    // A token that begins with a word is that word; what follows it in the token is its number.
    {"go depthx 7", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"go depth5", {0, 0, 0, 0, 0, 0, 5, 0, 0}},
    {"go infinitely", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"go wtime -300 btime +40", {-300, 40, 0, 0, 0, 0, 0, 0, 0}},
    {"go depth", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"go wtime 99999999999 btime -99999999999", {INT32_MAX, INT32_MIN, 0, 0, 0, 0, 0, 0, 0}},
    {"goat depth 3", {0, 0, 0, 0, 0, 0, 3, 0, 0}},
};

TEST(GoCommand, FillsTheLimitsFromTheParameterWords) {
  for (const GoCase& c : GO_CASES) {
    SCOPED_TRACE(c.line);
    SearchLimits got = parse_go(c.line);
    EXPECT_EQ(got.wtime, c.want.wtime);
    EXPECT_EQ(got.btime, c.want.btime);
    EXPECT_EQ(got.winc, c.want.winc);
    EXPECT_EQ(got.binc, c.want.binc);
    EXPECT_EQ(got.movestogo, c.want.movestogo);
    EXPECT_EQ(got.movetime, c.want.movetime);
    EXPECT_EQ(got.depth, c.want.depth);
    EXPECT_EQ(got.nodes, c.want.nodes);
    EXPECT_EQ(got.infinite, c.want.infinite);
  }
}

}  // namespace
