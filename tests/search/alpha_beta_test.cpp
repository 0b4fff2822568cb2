// The node procedure: mate and draw scores, the root's exemption from draw returns,
// pruning in check, nodes whose every move is pruned, tablebase windows, the MultiPV
// exclusion list, captures kept out of the history tables, the singular test's search
// without the table move, ProbCut's frame, and the stop flag.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search/params.h"
#include "search/search_fixture.h"
#include "tablebase/tablebase.h"

namespace {

const char* FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
const char* STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
const char* BACK_RANK = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";  // a1a8 mates

class AlphaBeta : public SearchTest {};

TEST_F(AlphaBeta, MatedAndStalematedScores) {
  Position mated = position_from(FOOLS_MATE);
  EXPECT_EQ(alpha_beta(shared(), on(mated), frame_at(3), 2, -SCORE_INFINITE, SCORE_INFINITE, 1, 3), 3 - SCORE_MATE);
  EXPECT_EQ(alpha_beta(shared(), on(mated), frame_at(3), 2, -100, -99, 0, 3), 3 - SCORE_MATE);
  Position stale = position_from(STALEMATE);
  EXPECT_EQ(alpha_beta(shared(), on(stale), frame_at(1), 2, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 0);
}

// Depth 2: from depth 3 on a late quiet move is reduced into quiescence, which does not
// see mates; iterative deepening finds it at depth 2 first.
TEST_F(AlphaBeta, FindsAMateInOne) {
  Position pos = position_from(BACK_RANK);
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(0), 2, -SCORE_INFINITE, SCORE_INFINITE, 1, 0), SCORE_MATE - 1);
  ASSERT_GE(frame_at(0)->pv_length, 1);
  EXPECT_STREQ(move_to_uci(frame_at(0)->pv[0]), "a1a8");
}

TEST_F(AlphaBeta, FiftyMoveRuleScoresZeroBelowTheRoot) {
  Position pos = position_from("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 100 60");
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 3, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 0);
  // The root is searched anyway and sees the mate.
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(0), 3, -SCORE_INFINITE, SCORE_INFINITE, 1, 0), -SCORE_MATE);
}

TEST_F(AlphaBeta, RepetitionScoresZeroBelowTheRootOnly) {
  Position pos = position_from(START_FEN);
  play(pos, {"g1f3", "g8f6", "f3g1", "f6g8"});
  thread().nodes = 0;
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 4, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 0);
  EXPECT_EQ(frame_at(1)->pv_length, 0);
  EXPECT_EQ(nodes(), 1u);
  alpha_beta(shared(), on(pos), frame_at(0), 4, -SCORE_INFINITE, SCORE_INFINITE, 1, 0);
  EXPECT_GE(frame_at(0)->pv_length, 1);
  EXPECT_GT(nodes(), 100u);
}

// White is in check from the f2 knight; the only legal move, Qxf2, loses the queen for a
// knight (exchange value -600).
TEST_F(AlphaBeta, LosingEvasionIsPrunedOutsideThePv) {
  Position pos = position_from("k7/8/8/8/3Q4/7n/5nPP/4b2K w - - 0 1");
  // Pruned, the move leaves the node without a searched move: it fails low, but it is no mate.
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 3, -100, -99, 0, 1), -100);
  tt_clear();
  const int pv_score = alpha_beta(shared(), on(pos), frame_at(1), 3, -SCORE_INFINITE, SCORE_INFINITE, 1, 1);
  EXPECT_GT(pv_score, -SCORE_MATE_BOUND);
  EXPECT_STREQ(move_to_uci(frame_at(1)->pv[0]), "d4f2");
}

// At depth 2 with the static evaluation 260 below alpha, razoring (300) does not apply
// but futility (2 x 125) prunes every quiet move; without captures nothing is left. The
// node fails low at alpha: as a stalemate's 0 it would fail high for the side a rook down.
TEST_F(AlphaBeta, NodeWithEveryMovePrunedFailsLowAndStoresNothing) {
  const PinnedParams pinned({{&SearchParams::razor_margin, 300},
                             {&SearchParams::futility_margin, 125},
                             {&SearchParams::futility_margin_improving, 175}});
  for (const char* fen : {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    tt_clear();
    Position pos = position_from(fen);
    const int alpha = evaluate(pos) + 260;
    EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 2, alpha, alpha + 1, 0, 1), alpha);
    TTEntry e;
    EXPECT_FALSE(tt_probe(pos.key, 1, e));
  }
}

TEST_F(AlphaBeta, CaptureCutoffsStayOutOfTheHistoryTables) {
  Position pos = position_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const int score = alpha_beta(shared(), on(pos), frame_at(1), 1, -SCORE_INFINITE, 0, 1, 1);
  ASSERT_GE(score, 0);
  EXPECT_STREQ(move_to_uci(frame_at(1)->pv[0]), "e4d5");
  EXPECT_EQ(thread().history.killers[1][0], MOVE_NONE);
  const Move m = frame_at(1)->pv[0];
  EXPECT_EQ(thread().history.main[WHITE][move_from(m)][move_to(m)], 0);
}

TEST_F(AlphaBeta, RootSkipsExcludedMovesOnlyAtPlyZero) {
  Position pos = position_from(BACK_RANK);
  thread().root_exclusion.count = 1;
  thread().root_exclusion.moves[0] = find_move(pos, "a1a8");
  const int root_score = alpha_beta(shared(), on(pos), frame_at(0), 3, -SCORE_INFINITE, SCORE_INFINITE, 1, 0);
  EXPECT_LT(root_score, SCORE_MATE_BOUND);
  EXPECT_STRNE(move_to_uci(frame_at(0)->pv[0]), "a1a8");
  tt_clear();
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 2, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), SCORE_MATE - 2);
  EXPECT_STREQ(move_to_uci(frame_at(1)->pv[0]), "a1a8");
}

// Rxd5 wins the queen; every other move leaves the rook to it. The node's own entry vouches
// for Rxd5 only: a search that leaves Rxd5 out must look at the rest, and must not write
// its verdict on them over the entry.
TEST_F(AlphaBeta, SearchWithoutTheTableMoveIgnoresAndKeepsTheNodesEntry) {
  Position pos = position_from("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  const Move rxd5 = find_move(pos, "d1d5");
  tt_store(pos.key, 500, BOUND_LOWER, 20, rxd5, 1);
  frame_at(1)->excluded_move = rxd5;
  EXPECT_LT(alpha_beta(shared(), on(pos), frame_at(1), 6, 299, 300, 0, 1), 300);
  TTEntry e;
  ASSERT_TRUE(tt_probe(pos.key, 1, e));
  EXPECT_EQ(e.score, 500);
  EXPECT_EQ(e.depth, 20);
  EXPECT_EQ(e.move, rxd5);
}

// The rook and the queen hang, so the null move fails (Black takes first) and ProbCut's
// exd5 refutes the node. Its child reads the frame's move as its previous one, for the counter
// move and continuation history; the null move tried just before must not be left there.
TEST_F(AlphaBeta, ProbCutRecordsItsCaptureInTheFrame) {
  Position pos = position_from("4k3/p7/8/3q4/4P3/8/1b5P/R3K3 w - - 0 1");
  const int beta = evaluate(pos) - 10;
  EXPECT_GE(alpha_beta(shared(), on(pos), frame_at(1), 6, beta - 1, beta, 0, 1), beta + search_params.probcut_margin);
  const Move m = frame_at(1)->current_move;
  ASSERT_NE(m, MOVE_NULL);
  EXPECT_STREQ(move_to_uci(m), "e4d5");
}

TEST_F(AlphaBeta, StopFlagReturnsZeroAtOnce) {
  Position pos = position_from(BACK_RANK);
  shared().state.stop = true;
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(0), 5, -SCORE_INFINITE, SCORE_INFINITE, 1, 0), 0);
  EXPECT_EQ(quiescence(shared(), on(pos), frame_at(0), -SCORE_INFINITE, SCORE_INFINITE, 0), 0);
  EXPECT_EQ(nodes(), 0u);
  EXPECT_EQ(frame_at(0)->pv_length, 0);
}

class AlphaBetaTablebase : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    tb_configure(shared_path("syzygy").c_str());
  }
  void TearDown() override {
    tb_configure(shared_path("no-such-directory").c_str());
    SearchTest::TearDown();
  }
};

// Black to move, in check, in KQvK: lost. The loss counts from the ply of the table
// position, as a mate does, so that the same position read from the hash table at another
// ply never drifts into the range of real mates.
TEST_F(AlphaBetaTablebase, LossWindow) {
  ASSERT_GE(tb_piece_limit, 3);
  Position pos = position_from("4k3/8/8/8/8/8/4Q3/4K3 b - - 0 1");
  const int loss = 1 - SCORE_TB_WIN;  // one ply from the root
  thread().nodes = 0;
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 3, -100, -99, 0, 1), loss);
  EXPECT_EQ(nodes(), 2u);  // the node and the tablebase hit
  TTEntry e;
  ASSERT_TRUE(tt_probe(pos.key, 1, e));
  EXPECT_EQ(e.bound, BOUND_UPPER);
  EXPECT_EQ(e.score, loss);
  ASSERT_TRUE(tt_probe(pos.key, 5, e));
  EXPECT_EQ(e.score, 5 - SCORE_TB_WIN);
  // A PV node searches its line, but reports no more than the proven loss.
  EXPECT_EQ(alpha_beta(shared(), on(pos), frame_at(1), 3, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), loss);
  EXPECT_GT(frame_at(1)->pv_length, 0);

  // Below the proven loss the node is searched on under beta = -30870 (the check keeps
  // static pruning away), so its fail-soft result is a lower bound at or above it.
  tt_clear();
  thread().nodes = 0;
  const int s = alpha_beta(shared(), on(pos), frame_at(1), 3, -30950, -30000, 0, 1);
  EXPECT_GE(s, loss);
  EXPECT_GT(nodes(), 2u);
  ASSERT_TRUE(tt_probe(pos.key, 1, e));
  EXPECT_EQ(e.bound, BOUND_LOWER);
}

}  // namespace
