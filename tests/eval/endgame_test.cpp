// The KPK bitbase, the scale factors and the endgame bonuses.
#include <gtest/gtest.h>

#include "eval_fixtures.h"

namespace {

class Endgame : public ::testing::Test {
 protected:
  void SetUp() override { init_eval_test_tables(); }
};

int sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

TEST_F(Endgame, KpkTableCounts) {
  int counts[5] = {};
  for (uint8_t v : kpk_table) {
    ASSERT_TRUE(v == KPK_INVALID || v == KPK_DRAW || v == KPK_WIN) << int(v);
    ++counts[v];
  }
  EXPECT_EQ(counts[KPK_WIN], 111282);
  EXPECT_EQ(counts[KPK_DRAW], 54394);
  EXPECT_EQ(counts[KPK_INVALID], 30932);
}

TEST_F(Endgame, KpkKnownPositions) {
  struct Case {
    const char* sk;
    const char* p;
    const char* wk;
    int m;
    int expected;
  };
  const Case cases[] = {
      {"d6", "d5", "d8", 0, KPK_WIN},   {"d6", "d5", "d8", 1, KPK_WIN},
      {"d5", "d4", "d7", 0, KPK_DRAW},  {"d5", "d4", "d7", 1, KPK_WIN},
      {"e1", "e2", "e8", 0, KPK_WIN},   {"e1", "e2", "e8", 1, KPK_DRAW},
      {"a6", "a5", "b8", 0, KPK_DRAW},  {"a6", "a5", "b8", 1, KPK_DRAW},
      {"a8", "a7", "c7", 0, KPK_DRAW},  {"a8", "a7", "c7", 1, KPK_DRAW},
      {"a3", "a2", "c3", 0, KPK_DRAW},
      {"d6", "d5", "d6", 0, KPK_INVALID},  // two pieces on one square
      {"d4", "d3", "d5", 0, KPK_INVALID},  // kings adjacent
      {"a1", "d6", "e7", 0, KPK_INVALID},  // the pawn gives check with White to move
  };
  for (const Case& c : cases) {
    int sk = sq(c.sk), wk = sq(c.wk), p = sq(c.p);
    // The table holds files a-d; squares on e-h mirror left to right.
    if (file_of(p) >= 4) {
      sk ^= 7;
      wk ^= 7;
      p ^= 7;
    }
    EXPECT_EQ(kpk_table[kpk_index(sk, wk, p, c.m)], c.expected) << c.sk << c.p << " v " << c.wk << " m " << c.m;
  }
}

TEST_F(Endgame, KpkDecidesTheEvaluation) {
  // Drawn in the table: the material edge must not show.
  EXPECT_EQ(evaluate(eval_position("8/3k4/8/3K4/3P4/8/8/8 w - - 0 1")), 0);
  EXPECT_EQ(evaluate(eval_position("1k6/8/K7/P7/8/8/8/8 b - - 0 1")), 0);
  EXPECT_LT(evaluate(eval_position("8/3k4/8/3K4/3P4/8/8/8 b - - 0 1")), 0);  // won, Black to move
  // A black pawn: the table is reached through the top-to-bottom mirror.
  Position black = eval_position("8/8/8/8/3p4/3k4/8/3K4 b - - 0 1");
  EXPECT_EQ(scale_factor(black, -100), SCALE_NORMAL);
  EXPECT_GT(evaluate(black), 0);
  Position black_draw = eval_position("8/8/8/3p4/3k4/8/3K4/8 b - - 0 1");
  EXPECT_EQ(evaluate(black_draw), 0);
}

TEST_F(Endgame, ScaleFactors) {
  struct Case {
    const char* fen;
    int v;
    int factor;
  };
  const Case cases[] = {
      {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 500, 64},     // KRK: d = 5
      {"8/8/8/4k3/8/8/8/Q3K3 w - - 0 1", 900, 256},    // KQK: d = 9
      {"8/8/8/4k3/8/8/8/R1b1K3 w - - 0 1", 100, 16},   // KRKB: d = 2
      {"8/8/8/4k3/8/8/8/QR2K3 w - - 0 1", 1400, 256},  // d = 14
      {"8/8/8/4k3/8/8/8/RN2K3 w - - 0 1", 800, 128},   // d = 8
      // Black to move does not matter; the side ahead by v does.
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", -500, 64},
      // Bishops of opposite colours with 2, 3 and 5 pawns in all.
      {"4k3/5b2/8/p7/P7/8/8/2B1K3 w - - 0 1", 50, 32},
      {"4k3/5b2/8/p7/P6P/8/8/2B1K3 w - - 0 1", 50, 96},
      {"4k3/5b2/p7/p7/P5PP/8/8/2B1K3 w - - 0 1", 50, 160},
      // Bishops of the same colour are no reason to damp.
      {"4k3/2b5/8/p7/P6P/8/8/2B1K3 w - - 0 1", 50, 256},
      // Rook pawn and the wrong bishop: h8 is dark, the bishop light, the king holds the corner.
      {"7k/8/8/7P/8/8/8/3BK3 w - - 0 1", 300, 0},
      {"7k/8/8/7P/8/8/8/2B1K3 w - - 0 1", 300, 256},   // right bishop
      {"8/8/3k4/7P/8/8/8/3BK3 w - - 0 1", 300, 256},   // king too far
  };
  for (const Case& c : cases) {
    Position pos = eval_position(c.fen);
    EXPECT_EQ(scale_factor(pos, c.v), c.factor) << c.fen;
  }
}

TEST_F(Endgame, RookPawnAgainstRookDraws) {
  struct Case {
    const char* fen;
    int color;
    int expected;
  };
  const Case cases[] = {
      // Third-rank defence: Kd8 guards d8, the rook holds the sixth, the attacker has not got there.
      {"3k4/8/r7/3P4/3K4/8/8/7R w - - 0 1", WHITE, 0},
      {"3k4/8/8/r2P4/3K4/8/8/7R w - - 0 1", WHITE, SCALE_NORMAL},  // rook not on the sixth
      // King in front of the pawn, the attacking king two moves away from pawn and rook.
      {"8/8/8/3k4/3P4/8/7r/K6R b - - 0 1", WHITE, 0},
      {"8/8/8/3k4/3P4/2K5/7r/7R b - - 0 1", WHITE, SCALE_NORMAL},
      // Pawn on the sixth: no rule applies.
      {"3k4/8/r2P4/8/3K4/8/8/7R w - - 0 1", WHITE, SCALE_NORMAL},
      // Black's pawn, seen through the mirror.
      {"k6r/7R/8/3p4/3K4/8/8/8 w - - 0 1", BLACK, 0},
  };
  for (const Case& c : cases) {
    Position pos = eval_position(c.fen);
    EXPECT_EQ(krpkr_draw(pos, c.color), c.expected) << c.fen;
  }
}

TEST_F(Endgame, Bonuses) {
  struct Case {
    const char* fen;
    int bonus;
  };
  const Case cases[] = {
      {"k7/8/K7/8/8/8/8/7R w - - 0 1", 110},          // mop-up: corner, kings two apart
      {"k7/8/8/8/8/8/8/4K2Q b - - 0 1", 10 * (13 - 0 - 7)},
      {"7r/8/8/8/3k4/8/8/K7 w - - 0 1", -100},        // Black's rook: the sign turns
      // KBN, dark bishop: a1 is a mating corner (200), kings two apart (100).
      {"8/8/8/8/8/8/2K5/k1B1N3 w - - 0 1", 200 + 100},
      // Light bishop: the table is read mirrored, so a1 scores like a8 (130).
      {"8/8/8/8/8/8/2K5/k2BN3 w - - 0 1", 130 + 100},
      // Rook and pawn on the seventh, king in front, defending king cut off by three files.
      {"3K4/3P4/8/7k/8/8/8/r3R3 w - - 0 1", 20 * (15 + 4)},
      {"3K4/3P4/8/4k3/8/8/8/r3R3 w - - 0 1", 0},       // defending king too near
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    Position pos = eval_position(c.fen);
    EXPECT_EQ(endgame_bonus(pos), c.bonus) << c.fen;
  }
}

TEST_F(Endgame, ScaledValueOfKrk) {
  // Hand sum from White's side: Material+PST (457, 519), rook mobility (67, 175), open file
  // (47, 26), king danger 42 - 40 = 2; phase 2 gives 707, tempo 20, mop-up 110, and the
  // factor 64 cuts 837 to 209.
  EXPECT_EQ(evaluate(eval_position("k7/8/K7/8/8/8/8/7R w - - 0 1")), 209);
  // Black to move: (707 - 20 + 110) * 64 / 256 = 199, turned to Black's side.
  EXPECT_EQ(evaluate(eval_position("k7/8/K7/8/8/8/8/7R b - - 0 1")), -199);
}

}  // namespace
