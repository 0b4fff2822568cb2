// Chess960 castling in the position record: the castling field in its three notations,
// the rights mask, make and unmake of castlings whose squares overlap, and move text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "movegen/movegen.h"
#include "position/position_checks.h"
#include "test_support.h"

namespace {

// The legal move whose text, in the mode in force, is the given one.
Move find_move(Position& pos, const char* text) {
  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (std::strcmp(move_to_uci(pos, list.moves[i]), text) == 0) return list.moves[i];
  ADD_FAILURE() << "no legal move " << text;
  return MOVE_NONE;
}

}  // namespace

TEST(Chess960Fen, CastlingFieldNotations) {
  constexpr int NONE = NO_SQUARE;
  struct Case {
    const char* fen;
    int32_t rights;
    int rooks[4];  // rook square per right, NONE where the right is absent
  };
  const Case cases[] = {
      {START_FEN, 15, {7, 0, 63, 56}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 15, {7, 0, 63, 56}},
      // King on c1: the king-side rook is the one on d1.
      {"rbkrbnnq/p1ppp1pp/5p2/1p6/8/7P/PPPPPPPN/RBKRB1NQ w KQkq - 0 3", 15, {3, 0, 59, 56}},
      // K and Q take the outermost rook; file letters may name an inner one.
      {"4k3/8/8/8/8/8/8/RR2K1RR w KQ - 0 1", 3, {7, 0, NONE, NONE}},
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", 3, {6, 1, NONE, NONE}},
      {"r3k2r/8/8/8/8/8/8/4K3 w ha - 0 1", 12, {NONE, NONE, 63, 56}},
      // Dropped: a letter naming the king's file or an empty square, a letter of the other
      // colour, a king off its back rank.
      {"4k3/8/8/8/8/8/8/R3K2R w EC - 0 1", 0, {NONE, NONE, NONE, NONE}},
      {"4k3/8/8/8/8/8/8/R3K2R w kq - 0 1", 0, {NONE, NONE, NONE, NONE}},
      {"r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", 12, {NONE, NONE, 63, 56}},
  };
  for (const Case& c : cases) {
    Position pos = position_from(c.fen);
    EXPECT_EQ(pos.castling, c.rights) << c.fen;
    for (int i = 0; i < 4; ++i) {
      if (c.rooks[i] != NONE) {
        EXPECT_EQ(pos.castling_rules[i].rook_from, c.rooks[i]) << c.fen << " right " << i;
      }
    }
    expect_consistent(pos);
  }
}

// X-FEN and Shredder-FEN of one position must give the same record, rules and mask
// included, or the search would treat one game as two.
TEST(Chess960Fen, BothNotationsGiveTheSameRecord) {
  const char* pairs[][2] = {
      {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
      {"nrbbknr1/1pppp2p/5p2/p5p1/P5P1/4N3/qPPPPP1P/NRBBK1QR w KQq - 0 1",
       "nrbbknr1/1pppp2p/5p2/p5p1/P5P1/4N3/qPPPPP1P/NRBBK1QR w HBb - 0 1"},
  };
  for (const auto& p : pairs) {
    static Position a, b;
    a = position_from(p[0]);
    b = position_from(p[1]);
    EXPECT_TRUE(same_record(a, b)) << p[1];
  }
}

// Only the king and the rooks that carry rights clear them, wherever they stand.
TEST(Chess960Fen, RightsFollowTheActualKingAndRookSquares) {
  const struct {
    const char* fen;
    const char* move;
    int32_t rights;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", "h1h2", 3},  // not a castling rook
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", "a1a2", 3},
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", "g1g2", 2},
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", "b1b2", 1},
      {"4k3/8/8/8/8/8/8/RR2K1RR w GB - 0 1", "e1e2", 0},
      {"4k3/8/8/8/8/8/3n4/RR2K1RR b GB - 0 1", "d2b1", 1},  // the rook taken at home
  };
  for (const auto& c : cases) {
    Position pos = position_from(c.fen);
    make_move(pos, find_move(pos, c.move));
    EXPECT_EQ(pos.castling, c.rights) << c.fen << " " << c.move;
    expect_consistent(pos);
  }
}

// Castlings whose king and rook squares overlap: each must put both pieces on their
// targets and unmake must give back the exact record.
TEST(Chess960Make, CastlingWithOverlappingSquares) {
  Chess960Mode mode(true);
  const struct {
    const char* name;
    const char* fen;
    const char* move;
    const char* expected_fen;
  } cases[] = {
      {"king already on its target", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {"rook already on its target", "4k3/8/8/8/8/8/8/3RK3 w D - 0 1", "e1d1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
      {"king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {"king onto the rook's square", "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {"rook jumps the king", "1k6/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "1k6/8/8/8/8/8/8/2KR4 b - - 1 1"},
      {"black swap", "2rk4/8/8/8/8/8/8/4K3 b c - 0 1", "d8c8", "2kr4/8/8/8/8/8/8/4K3 w - - 1 2"},
      {"standard king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
  };
  for (const auto& c : cases) {
    static Position pos, before, expected;
    pos = position_from(c.fen);
    before = pos;
    Move m = find_move(pos, c.move);
    ASSERT_TRUE(is_castling(m)) << c.name;
    make_move(pos, m);
    set_fen(expected, c.expected_fen);
    EXPECT_EQ(std::memcmp(pos.board, expected.board, sizeof pos.board), 0) << c.name;
    EXPECT_EQ(pos.key, expected.key) << c.name;
    EXPECT_EQ(pos.castling, expected.castling) << c.name;
    expect_consistent(pos);
    unmake_move(pos, m);
    EXPECT_TRUE(same_record(pos, before)) << c.name;
  }
}

TEST(Chess960MoveText, CastlingTextFollowsTheMode) {
  const struct {
    const char* fen;
    bool chess960;
    const char* king_side;
    const char* queen_side;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1h1", "e1a1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, "e8h8", "e8a8"},
      // Off the e-file the king's move to its target may be an ordinary step (f1g1), so
      // such a castling is the king taking its rook in both modes.
      {"4k3/8/8/8/8/8/8/R4K1R w HA - 0 1", false, "f1h1", "f1a1"},
      {"4k3/8/8/8/8/8/8/R4K1R w HA - 0 1", true, "f1h1", "f1a1"},
  };
  for (const auto& c : cases) {
    Chess960Mode mode(c.chess960);
    Position pos = position_from(c.fen);
    const int us = pos.side;
    EXPECT_STREQ(move_to_uci(pos, pos.castling_rules[us * 2].move), c.king_side) << c.fen;
    EXPECT_STREQ(move_to_uci(pos, pos.castling_rules[us * 2 + 1].move), c.queen_side) << c.fen;
    // Other moves keep their text.
    EXPECT_STREQ(move_to_uci(pos, encode_move(12, 28, KIND_DOUBLE_PUSH)), "e2e4");
  }
}
