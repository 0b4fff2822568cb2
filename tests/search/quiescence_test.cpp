// Quiescence: stand pat, exchange and delta pruning of captures, check handled by stand
// pat alone, and the bound of its table entry.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search/search_fixture.h"

namespace {

class Quiescence : public SearchTest {
 protected:
  int qs(Position& pos, int alpha, int beta) {
    thread().nodes = 0;
    return quiescence(shared(), on(pos), frame_at(1), alpha, beta, 1);
  }
};

TEST_F(Quiescence, StandPatAtBetaSkipsTableAndMoves) {
  Position pos = position_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const int sp = evaluate(pos);
  tt_store(pos.key, 12345, BOUND_EXACT, 0, 0, 1);
  EXPECT_EQ(qs(pos, sp - 10, sp), sp);
  EXPECT_EQ(nodes(), 1u);
}

TEST_F(Quiescence, CheckIsAnsweredByStandPat) {
  Position pos = position_from("4k3/8/8/8/8/8/8/K6r w - - 0 1");
  ASSERT_TRUE(in_check(pos));
  EXPECT_EQ(qs(pos, -SCORE_INFINITE, SCORE_INFINITE), evaluate(pos));
}

TEST_F(Quiescence, LosingCaptureIsNeverSearched) {
  Position pos = position_from("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  const int sp = evaluate(pos);
  EXPECT_EQ(qs(pos, -SCORE_INFINITE, SCORE_INFINITE), sp);
  EXPECT_EQ(nodes(), 1u);
}

// Knight takes a pawn-defended rook: exchange value 200. With a margin of 200 it is tried
// only while standPat + 200 + 200 reaches alpha.
TEST_F(Quiescence, DeltaPruningMargin) {
  const PinnedParams pinned({{&SearchParams::qs_delta_margin, 200}});
  Position pos = position_from("4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1");
  const int sp = evaluate(pos);
  qs(pos, sp + 401, sp + 402);
  EXPECT_EQ(nodes(), 1u);
  tt_clear();
  qs(pos, sp + 400, sp + 401);
  EXPECT_GT(nodes(), 1u);
}

TEST_F(Quiescence, ImprovementThatStaysBelowAlphaIsStoredExact) {
  Position pos = position_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const int sp = evaluate(pos);
  Position after = pos;
  make_move(after, find_move(after, "e4d5"));
  const int s = -evaluate(after);  // black has no capture in reply
  ASSERT_GT(s, sp);
  ASSERT_LE(s, sp + 200 + 900);
  EXPECT_EQ(qs(pos, s, s + 50), s);
  TTEntry e;
  ASSERT_TRUE(tt_probe(pos.key, 1, e));
  EXPECT_EQ(e.bound, BOUND_EXACT);
  EXPECT_EQ(e.score, s);
  EXPECT_EQ(e.depth, 0);
  EXPECT_STREQ(move_to_uci(e.move), "e4d5");
}

TEST_F(Quiescence, WinningCaptureGivesPvAndLowerBound) {
  Position pos = position_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const int sp = evaluate(pos);
  const int s = qs(pos, sp, sp + 1);
  EXPECT_GT(s, sp);
  ASSERT_EQ(frame_at(1)->pv_length, 1);
  EXPECT_STREQ(move_to_uci(frame_at(1)->pv[0]), "e4d5");
  TTEntry e;
  ASSERT_TRUE(tt_probe(pos.key, 1, e));
  EXPECT_EQ(e.bound, BOUND_LOWER);
}

}  // namespace
