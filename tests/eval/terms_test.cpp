// The individual terms of the static evaluation on small hand-checked positions.
#include <gtest/gtest.h>

#include "eval_fixtures.h"

namespace {

struct ScoreCase {
  const char* fen;
  int mg;
  int eg;
};

void expect_score(Score s, const ScoreCase& c) {
  EXPECT_EQ(mg_value(s), c.mg) << c.fen;
  EXPECT_EQ(eg_value(s), c.eg) << c.fen;
}

TEST(EvalPawns, Structures) {
  const ScoreCase cases[] = {
      // c2 c4 c6: each pays doubled and isolated; all three are passed.
      {"4k3/8/2P5/8/2P5/8/2P5/4K3 w - - 0 1", 126 - 3 * 16, 160 - 3 * 27},
      // d3 backward (stop d4 hit by e5), e4 connected to d3; e5 isolated and backward.
      {"4k3/8/8/4p3/4P3/3P4/8/4K3 w - - 0 1", -10 + 5 + 21, -12 + 8 + 27},
      // c4 candidate (b3 supports against the d6 sentry) and connected; b3 passed on rr 2;
      // d6 isolated and backward (c4 hits d5).
      {"4k3/8/3p4/8/2P5/1P6/8/4K3 w - - 0 1", 10 + 5 + 12 + 21, 15 + 8 + 23 + 27},
      // Mirror of the previous case: the sign turns.
      {"4k3/8/1p6/2p5/8/3P4/8/4K3 b - - 0 1", -48, -73},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},
  };
  for (const ScoreCase& c : cases) {
    Position pos = eval_position(c.fen);
    expect_score(eval_pawns(pos), c);
  }
}

TEST(EvalPawns, CacheIsKeyedByPawnsAlone) {
  Position a = eval_position("4k3/8/3p4/8/2P5/1P6/8/4K3 w - - 0 1");
  Score real = eval_pawns(a);
  PawnHashEntry& slot = test_caches().pawns[a.pawn_key & (PAWN_HASH_SIZE - 1)];
  ASSERT_EQ(slot.key, a.pawn_key);
  ASSERT_EQ(slot.score, real);
  // A planted score proves that a hit is served from the slot, also for a position that
  // differs only in its pieces.
  slot.score = make_score(1234, -567);
  Position b = eval_position("r3k3/8/3p4/8/2P5/1P6/8/3QK2R b - - 0 1");
  ASSERT_EQ(b.pawn_key, a.pawn_key);
  EXPECT_EQ(eval_pawns(b), make_score(1234, -567));
  slot.key ^= 1;  // a miss recomputes and overwrites the slot
  EXPECT_EQ(eval_pawns(a), real);
  EXPECT_EQ(slot.key, a.pawn_key);
}

TEST(EvalMobility, CountsOwnPiecesButNotOwnKingOrPawnAttackedSquares) {
  const ScoreCase cases[] = {
      {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", -12, -31},             // Na1: b3, c2
      {"4k3/8/8/8/p7/8/8/N3K3 w - - 0 1", -53, -57},            // b3 hit by the a4 pawn
      {"4k3/8/8/8/8/8/N7/R3K3 w - - 0 1", 4 - 3, 72 - 17},      // Ra1 sees a2 b1 c1 d1, not e1
      {"4k3/8/8/8/8/8/8/4K2Q w - - 0 1", 7, 28},                // Qh1: f1 g1, h-file, long diagonal = 16
  };
  for (const ScoreCase& c : cases) {
    Position pos = eval_position(c.fen);
    expect_score(eval_attack_terms(pos, pawn_sets(pos)).mobility[WHITE], c);
  }
}

TEST(EvalOutposts, ZoneSpanDefenceAndBlockedPawns) {
  const ScoreCase cases[] = {
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1", 30, 18},   // defended, central
      {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - - 0 1", 0, 0},   // f7 can still chase it
      {"4k3/8/8/N7/8/8/8/4K3 w - - 0 1", 10, 5},       // rim, undefended
      {"4k3/8/8/8/8/4N3/8/4K3 w - - 0 1", 0, 0},       // third rank is no outpost
      {"4k3/8/8/3B4/2P5/8/8/4K3 w - - 0 1", 20, 12},   // defended bishop
      {"4k3/8/8/4p3/4P3/8/8/2B1K3 w - - 0 1", -4, -6}, // dark bishop, blocked light pawn
      {"4k3/8/8/4p3/4P3/8/8/3BK3 w - - 0 1", 0, 0},    // light bishop, same-coloured pawn
  };
  for (const ScoreCase& c : cases) {
    Position pos = eval_position(c.fen);
    expect_score(eval_outposts(pos, WHITE, pawn_sets(pos)), c);
  }
  // Black's zone is its own fifth to third ranks.
  Position pos = eval_position("4k3/8/8/4p3/3n4/8/8/4K3 b - - 0 1");
  expect_score(eval_outposts(pos, BLACK, pawn_sets(pos)), {"Nd4 defended by e5", 30, 18});
}

TEST(EvalRooks, FilesAndSeventhRank) {
  const ScoreCase cases[] = {
      {"6k1/R7/8/8/8/8/8/K7 w - - 0 1", 47 + 27, 26 + 33},  // king on the eighth, no pawns
      {"8/R7/6k1/8/8/8/8/K7 w - - 0 1", 47, 26},            // nothing to attack on the seventh
      {"8/R5p1/6k1/8/8/8/8/K7 w - - 0 1", 47 + 27, 26 + 33}, // a pawn on the seventh
      {"6k1/8/p7/8/8/8/8/R5K1 w - - 0 1", 20, 13},          // semi-open
      {"6k1/8/8/8/8/8/P7/R5K1 w - - 0 1", 0, 0},            // own pawn in front
  };
  for (const ScoreCase& c : cases) {
    Position pos = eval_position(c.fen);
    expect_score(eval_rooks(pos, WHITE, pawn_sets(pos)), c);
  }
  Position pos = eval_position("6k1/8/8/8/8/8/r7/6K1 w - - 0 1");
  expect_score(eval_rooks(pos, BLACK, pawn_sets(pos)), {"black rook a2, king g1", 47 + 27, 26 + 33});
}

TEST(EvalThreats, MinorAndPawnAttacks) {
  const ScoreCase cases[] = {
      {"4k3/8/8/2r1q3/8/3N4/8/4K3 w - - 0 1", 95, 45},   // fork of rook and queen
      {"4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", 55, 30},   // two minors count once
      {"4k3/8/8/2n1r3/3P4/8/8/4K3 w - - 0 1", 115, 45},
      {"4k3/8/8/4q3/3P4/8/8/4K3 w - - 0 1", 0, 0},       // pawn on queen not counted
      {"4k3/8/8/8/r7/1p6/2B5/4K3 w - - 0 1", 0, 0},      // ray blocked
      {"4k3/8/8/8/r7/8/2B5/4K3 w - - 0 1", 45, 20},
  };
  for (const ScoreCase& c : cases) {
    Position pos = eval_position(c.fen);
    expect_score(eval_attack_terms(pos, pawn_sets(pos)).threats[WHITE], c);
  }
}

TEST(EvalKingDanger, AttackersChecksAndShelter) {
  // Qh4 reaches the zone (5 units) and has a safe check on h2 (6): table[11] = 24.
  // Black's king has no pawns on f, g, h while White has: 3 x 10.
  Position pos = eval_position("6k1/8/8/8/7q/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(eval_attack_terms(pos, pawn_sets(pos)).king_danger[WHITE], 24);
  EXPECT_EQ(eval_attack_terms(pos, pawn_sets(pos)).king_danger[BLACK], 30);
  // Bare kings on open files: 2 or 3 files with no pawn at all.
  Position bare = eval_position("k7/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(eval_attack_terms(bare, pawn_sets(bare)).king_danger[WHITE], 60);
  EXPECT_EQ(eval_attack_terms(bare, pawn_sets(bare)).king_danger[BLACK], 40);
}

TEST(EvalKingDanger, TableShape) {
  EXPECT_EQ(king_danger_table.v[22], 91);
  EXPECT_EQ(king_danger_table.v[23], 100);
  EXPECT_EQ(king_danger_table.v[99], 860);
}

TEST(EvalPassedExtras, ProximityHeavyPiecesAndUnstoppablePawn) {
  struct Case {
    const char* fen;
    int color;
    int eg;
  };
  const Case cases[] = {
      // a7 against Kh8: 6 * (56 - 35) / 6 = 21, and the king is 7 moves from a8.
      {"7k/P7/8/8/8/8/8/7K w - - 0 1", WHITE, 21 + 600},
      {"7k/P7/8/8/8/8/8/7K b - - 0 1", WHITE, 21 + 600},
      {"1k6/P7/8/8/8/8/8/7K w - - 0 1", WHITE, 6 * (8 * 1 - 5 * 7) / 6},
      // a2 needs five moves thanks to the double step; Kg7 needs six, one less on move.
      {"8/6k1/8/8/8/8/P7/7K w - - 0 1", WHITE, (8 * 6 - 5 * 7) / 6 + 600},
      {"8/6k1/8/8/8/8/P7/7K b - - 0 1", WHITE, (8 * 6 - 5 * 7) / 6},
      // Own rook behind (+3 rr) and enemy rook behind (-5 rr), however far.
      {"7k/8/8/P7/8/8/8/R6K w - - 0 1", WHITE, 14 + 12 + 600},
      {"7k/8/8/P7/8/8/r7/R6K w - - 0 1", WHITE, 14 + 12 - 20},
      {"r6k/8/8/8/p7/8/8/7K b - - 0 1", BLACK, -(14 + 12 + 600)},
      // Not passed: the b7 pawn guards a5's path.
      {"7k/1p6/8/P7/8/8/8/7K w - - 0 1", WHITE, 0},
  };
  for (const Case& c : cases) {
    Position pos = eval_position(c.fen);
    EXPECT_EQ(eval_passed_extras(pos, c.color, pawn_sets(pos)), c.eg) << c.fen;
  }
}

TEST(EvalMaterial, BishopPairAndPhase) {
  Position pair = eval_position("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1");
  EXPECT_EQ(eval_bishop_pair(pair), make_score(22, 30));
  Position both = eval_position("2b1kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1");
  EXPECT_EQ(eval_bishop_pair(both), 0);
  EXPECT_EQ(game_phase(eval_position(START_FEN)), 24);
  EXPECT_EQ(game_phase(eval_position("4k3/8/8/8/8/8/8/RN2KB1R w - - 0 1")), 6);
  EXPECT_EQ(game_phase(eval_position("QQQQQQQk/8/8/8/8/8/8/4K3 w - - 0 1")), 24);
}

}  // namespace
