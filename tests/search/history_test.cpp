// History tables: the gravity rule, the cut-off update with killers and counter moves,
// ageing at the start of a search, and the corrections of the static evaluation.
#include "ordering/history.h"

#include <gtest/gtest.h>

#include "search/search_fixture.h"

namespace {

class HistoryTableTest : public SearchTest {
 protected:
  static HistoryTables& h() { return thread().history; }
  HistoryValue& hist(Move m) { return h().main[WHITE][move_from(m)][move_to(m)]; }
};

TEST_F(HistoryTableTest, DepthOneCutoffRewardsTheMoveAndPunishesEarlierQuiets) {
  Position pos = position_from(START_FEN);
  const Move q1 = find_move(pos, "a2a3"), q2 = find_move(pos, "b2b3"), m = find_move(pos, "e2e4");
  const Move quiets[] = {q1, q2, m};
  history_update(h(), pos, m, quiets, 3, 1, NO_PIECE, 0);
  EXPECT_EQ(hist(m), 32);
  EXPECT_EQ(hist(q1), -32);
  EXPECT_EQ(hist(q2), -32);
}

// At depth 10 the step is capped: 32 * 10 * 10 would be 3200.
TEST_F(HistoryTableTest, GravityAtDepthTen) {
  Position pos = position_from(START_FEN);
  const Move m = find_move(pos, "g1f3");
  const int pp = make_piece(BLACK, PAWN), ps = make_square(4, 4);
  HistoryValue& cont = h().continuation[pp][ps][make_piece(WHITE, KNIGHT)][move_to(m)];
  history_update(h(), pos, m, &m, 1, 10, pp, ps);
  EXPECT_EQ(hist(m), HISTORY_BONUS_MAX);
  EXPECT_EQ(cont, HISTORY_BONUS_MAX);
  history_update(h(), pos, m, &m, 1, 10, pp, ps);
  EXPECT_EQ(hist(m), 4449);  // 2400 - 2400 * 2400 / 16384 + 2400
  EXPECT_EQ(cont, 4449);
}

TEST_F(HistoryTableTest, GravityKeepsElementsBounded) {
  HistoryValue h = 0;
  for (int i = 0; i < 10000; ++i) history_gravity(h, 127 * 127);
  EXPECT_LE(h, HISTORY_MAX);
  for (int i = 0; i < 10000; ++i) history_gravity(h, -127 * 127);
  EXPECT_GE(h, -HISTORY_MAX);
}

TEST_F(HistoryTableTest, CutoffUpdatesKillersCounterAndContinuation) {
  Position pos = position_from(START_FEN);
  const Move a = find_move(pos, "d2d4"), b = find_move(pos, "c2c4"), q = find_move(pos, "h2h3");
  const int pp = make_piece(BLACK, KNIGHT), ps = make_square(5, 5);
  const Move qa[] = {q, a};
  history_cutoff(h(), pos, a, 3, qa, 2, 2, pp, ps);
  EXPECT_EQ(h().killers[3][0], a);
  EXPECT_EQ(h().killers[3][1], MOVE_NONE);
  EXPECT_EQ(h().counters[pp][ps], a);
  EXPECT_EQ(h().continuation[pp][ps][make_piece(WHITE, PAWN)][move_to(a)], 128);
  EXPECT_EQ(h().continuation[pp][ps][make_piece(WHITE, PAWN)][move_to(q)], -128);

  history_cutoff(h(), pos, a, 3, &a, 1, 2, pp, ps);  // the same killer again: slot 1 unchanged
  EXPECT_EQ(h().killers[3][0], a);
  EXPECT_EQ(h().killers[3][1], MOVE_NONE);
  history_cutoff(h(), pos, b, 3, &b, 1, 2, pp, ps);
  EXPECT_EQ(h().killers[3][0], b);
  EXPECT_EQ(h().killers[3][1], a);
}

TEST_F(HistoryTableTest, NoPreviousMoveWritesNoCounterOrContinuation) {
  Position pos = position_from(START_FEN);
  const Move m = find_move(pos, "e2e4");
  history_cutoff(h(), pos, m, 0, &m, 1, 3, NO_PIECE, 0);
  EXPECT_EQ(h().killers[0][0], m);
  EXPECT_EQ(hist(m), 288);
  for (int pc = 0; pc < 12; ++pc)
    for (int sq = 0; sq < 64; ++sq) {
      ASSERT_EQ(h().counters[pc][sq], MOVE_NONE);
      ASSERT_EQ(h().continuation[pc][sq][make_piece(WHITE, PAWN)][move_to(m)], 0);
    }
}

TEST_F(HistoryTableTest, AgeingHalvesTowardZeroDropsKillersKeepsCounters) {
  h().main[0][1][2] = -7;
  h().main[1][2][3] = 7;
  h().main[0][3][4] = -1;
  h().main[1][4][5] = 1;
  h().continuation[11][63][0][8] = -16384;
  h().killers[7][1] = 1234;
  h().counters[3][9] = 4321;
  history_age(h());
  EXPECT_EQ(h().main[0][1][2], -3);
  EXPECT_EQ(h().main[1][2][3], 3);
  EXPECT_EQ(h().main[0][3][4], 0);
  EXPECT_EQ(h().main[1][4][5], 0);
  EXPECT_EQ(h().continuation[11][63][0][8], -8192);
  EXPECT_EQ(h().killers[7][1], MOVE_NONE);
  EXPECT_EQ(h().counters[3][9], 4321);
  history_clear(h());
  EXPECT_EQ(h().counters[3][9], MOVE_NONE);
  EXPECT_EQ(h().continuation[11][63][0][8], 0);
}

// The correction follows what deep searches found for one side and pawn structure, stays
// within its limit however often one verdict repeats, and never carries an evaluation into
// the mate range.
TEST_F(HistoryTableTest, PawnCorrectionFollowsSearchesWithinItsLimit) {
  Position pos = position_from(START_FEN);
  Position other = position_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
  correction_update(h(), pos, 100, 20);
  const int once = corrected_eval(h(), pos, 0);
  EXPECT_GT(once, 0);
  EXPECT_LT(once, 100);
  for (int i = 0; i < 200; ++i) correction_update(h(), pos, 100, 20);
  EXPECT_GE(corrected_eval(h(), pos, 0), 95);
  EXPECT_LE(corrected_eval(h(), pos, 0), 100);
  for (int i = 0; i < 200; ++i) correction_update(h(), pos, 5000, 20);
  EXPECT_EQ(corrected_eval(h(), pos, 0), CORRECTION_LIMIT / CORRECTION_GRAIN);
  EXPECT_EQ(corrected_eval(h(), pos, SCORE_MATE_BOUND - 10), SCORE_MATE_BOUND - 1);
  EXPECT_EQ(corrected_eval(h(), other, 0), 0);  // another structure
  for (int i = 0; i < 200; ++i) correction_update(h(), pos, -5000, 20);
  EXPECT_EQ(corrected_eval(h(), pos, 0), -CORRECTION_LIMIT / CORRECTION_GRAIN);
}

// The correction by the move into the node belongs to that move (piece and square) alone,
// adds to the pawn structure's, and the sum still stays clear of the mate range.
TEST_F(HistoryTableTest, MoveCorrectionFollowsTheMoveThatLedToTheNode) {
  Position pos = position_from(START_FEN);
  const int knight = make_piece(BLACK, KNIGHT);
  for (int i = 0; i < 200; ++i) correction_update(h(), pos, 100, 20, knight, 42);
  EXPECT_GE(corrected_eval(h(), pos, 0, knight, 42), 190);  // both tables, about 100 each
  EXPECT_LE(corrected_eval(h(), pos, 0, knight, 42), 200);
  const int pawn_only = corrected_eval(h(), pos, 0);
  EXPECT_GE(pawn_only, 95);
  EXPECT_LE(pawn_only, 100);
  EXPECT_EQ(corrected_eval(h(), pos, 0, knight, 43), pawn_only);  // another square
  EXPECT_EQ(corrected_eval(h(), pos, 0, make_piece(BLACK, BISHOP), 42), pawn_only);  // another piece
  for (int i = 0; i < 200; ++i) correction_update(h(), pos, 5000, 20, knight, 42);
  EXPECT_EQ(corrected_eval(h(), pos, SCORE_MATE_BOUND - 10, knight, 42), SCORE_MATE_BOUND - 1);
}

}  // namespace
