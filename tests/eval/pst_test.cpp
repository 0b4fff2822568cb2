// The combined material and piece-square table under both styles.
#include <gtest/gtest.h>

#include <cstring>

#include "eval_fixtures.h"

namespace {

struct PstCase {
  int style;
  int code;
  int sq;
  int mg;
  int eg;
};

// Squares: a1 = 0, e2 = 12, e4 = 28, e7 = 52, a8 = 56, b8 = 57, g1 = 6, h1 = 7.
const PstCase PST_CASES[] = {
    {STYLE_PESTO, 0, 12, 67, 107},       // white pawn e2
    {STYLE_PESTO, 6, 52, -67, -107},     // black pawn e7
    {STYLE_PESTO, 4, 56, 1025 - 28, 927},  // white queen a8: the fixed end-game row
    {STYLE_PESTO, 4, 57, 1025, 914},     // white queen b8
    {STYLE_PESTO, 10, 0, -(1025 - 28), -927},  // black queen a1 mirrors the white queen a8
    {STYLE_PESTO, 5, 6, 24, -13},        // white king g1
    {STYLE_PESTO, 5, 28, -46, 10},       // white king e4
    {STYLE_LINEAR, 5, 6, 24, -13},
    {STYLE_LINEAR, 5, 28, -46, 10},
    {STYLE_LINEAR, 1, 7, 170, 182},      // white knight h1
    {STYLE_LINEAR, 0, 12, 82 + 24, 94 + 50},  // white pawn e2
    {STYLE_LINEAR, 2, 62, 365 + 56, 297 + 13},  // white bishop g8
};

class StyleGuard : public ::testing::Test {
 protected:
  void SetUp() override { init_eval_test_tables(); }
  void TearDown() override { select_style(STYLE_PESTO); }
};

using PstTable = StyleGuard;

TEST_F(PstTable, WorkedEntries) {
  for (const PstCase& c : PST_CASES) {
    select_style(c.style);
    Score s = pst_score[c.code][c.sq];
    EXPECT_EQ(mg_value(s), c.mg) << "style " << c.style << " code " << c.code << " square " << c.sq;
    EXPECT_EQ(eg_value(s), c.eg) << "style " << c.style << " code " << c.code << " square " << c.sq;
  }
}

TEST_F(PstTable, BlackEntriesNegateMirroredWhiteOnes) {
  for (int style : {STYLE_PESTO, STYLE_LINEAR}) {
    select_style(style);
    for (int type = PAWN; type <= KING; ++type) {
      for (int sq = 0; sq < 64; ++sq) {
        Score w = pst_score[type][sq];
        Score b = pst_score[type + 6][sq ^ 56];
        ASSERT_EQ(mg_value(b), -mg_value(w)) << style << " " << type << " " << sq;
        ASSERT_EQ(eg_value(b), -eg_value(w)) << style << " " << type << " " << sq;
      }
    }
  }
}

TEST_F(PstTable, StylesShareRooksKingsAndBackRankPawns) {
  select_style(STYLE_PESTO);
  Score pesto[12][64];
  std::memcpy(pesto, pst_score, sizeof pesto);
  select_style(STYLE_LINEAR);
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(pst_score[ROOK][sq], pesto[ROOK][sq]) << sq;
    EXPECT_EQ(pst_score[KING][sq], pesto[KING][sq]) << sq;
  }
  for (int file = 0; file < 8; ++file) {
    for (int rank : {0, 7}) {
      int sq = make_square(file, rank);
      EXPECT_EQ(pst_score[PAWN][sq], piece_value[PAWN]) << sq;
      EXPECT_EQ(pesto[PAWN][sq], piece_value[PAWN]) << sq;
    }
  }
  // Switching back must rebuild exactly the start-up table.
  select_style(STYLE_PESTO);
  EXPECT_EQ(std::memcmp(pesto, pst_score, sizeof pesto), 0);
}

TEST_F(PstTable, StartPositionBalancesUnderEitherStyle) {
  for (int style : {STYLE_PESTO, STYLE_LINEAR}) {
    select_style(style);
    Position pos = position_from(START_FEN);
    EXPECT_EQ(pos.pst_total, make_score(0, 0)) << style;
  }
}

}  // namespace
