#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "position/position_checks.h"
#include "test_support.h"
#include "tools/perft_files.h"

namespace {

std::vector<std::string> texts(const Move* begin, const Move* end) {
  std::vector<std::string> out;
  for (const Move* m = begin; m < end; ++m) out.push_back(move_to_uci(*m));
  return out;
}

std::vector<std::string> all_moves(const char* fen) {
  Position pos = position_from(fen);
  Move moves[MAX_MOVES];
  return texts(moves, generate_all_moves(pos, moves));
}

std::vector<std::string> tactical_moves(const char* fen) {
  Position pos = position_from(fen);
  Move moves[MAX_MOVES];
  return texts(moves, generate_tactical_moves(pos, moves));
}

std::vector<std::string> legal_moves(const char* fen) {
  static Position pos;
  pos = position_from(fen);
  MoveList list;
  generate_legal_moves(pos, list);
  return texts(list.moves, list.moves + list.count);
}

bool contains(const std::vector<std::string>& v, const char* m) {
  for (const std::string& s : v)
    if (s == m) return true;
  return false;
}

}  // namespace

TEST(MoveGen, StartPositionOrder) {
  const std::vector<std::string> expected = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3",
                                             "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4",
                                             "g2g4", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  EXPECT_EQ(all_moves(START_FEN), expected);
  EXPECT_EQ(legal_moves(START_FEN), expected);
}

TEST(MoveGen, PromotionGroupsComeInTheirOrder) {
  const std::vector<std::string> expected = {"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r",
                                             "b7a8b", "b7a8n", "b7c8q", "b7c8r", "b7c8b", "b7c8n"};
  std::vector<std::string> got = all_moves("n1n4k/1P6/8/8/8/8/8/7K w - - 0 1");
  got.resize(12);
  EXPECT_EQ(got, expected);
}

TEST(MoveGen, TacticalListPutsQuietPromotionsLast) {
  // Captures (a king capture included) first, then the quiet promotion with every piece.
  const std::vector<std::string> expected = {"d5e6", "h1h8", "a7a8q", "a7a8r", "a7a8b", "a7a8n"};
  EXPECT_EQ(tactical_moves("7k/P7/4p3/3P4/8/8/8/K6R w - - 0 1"), expected);
}

TEST(MoveGen, PawnPushesAndEnPassant) {
  auto moves = all_moves("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1");
  EXPECT_FALSE(contains(moves, "e2e4"));  // blocked on the way
  EXPECT_FALSE(contains(moves, "e2e3"));
  // Both pawns beside the pushed one capture en passant, the lower origin first.
  auto ep = tactical_moves("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
  const std::vector<std::string> expected = {"c5d6", "e5d6"};
  EXPECT_EQ(ep, expected);
}

TEST(MoveGen, CastlingConditions) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},  // in check along the e-file
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},   // f1 attacked
      {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},    // only b1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false},   // d1 attacked
      {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false},  // pieces in between
  };
  for (const Case& c : cases) {
    auto moves = all_moves(c.fen);
    bool white = std::string(c.fen).find(" w ") != std::string::npos;
    EXPECT_EQ(contains(moves, white ? "e1g1" : "e8g8"), c.king_side) << c.fen;
    EXPECT_EQ(contains(moves, white ? "e1c1" : "e8c8"), c.queen_side) << c.fen;
  }
}

namespace {

// The castling kinds among the pseudo-legal and among the legal moves, as "KQ" letters.
struct CastlingsFound {
  std::string pseudo, legal;
};

CastlingsFound castlings(const char* fen) {
  static Position pos;
  pos = position_from(fen);
  CastlingsFound found;
  Move moves[MAX_MOVES];
  for (Move* m = moves, *end = generate_all_moves(pos, moves); m < end; ++m)
    if (is_castling(*m)) found.pseudo += move_kind(*m) == KIND_CASTLE_KING ? 'K' : 'Q';
  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (is_castling(list.moves[i])) found.legal += move_kind(list.moves[i]) == KIND_CASTLE_KING ? 'K' : 'Q';
  return found;
}

}  // namespace

TEST(MoveGen, Chess960CastlingConditions) {
  const struct {
    const char* name;
    const char* fen;
    const char* pseudo;
    const char* legal;
  } cases[] = {
      {"both, overlapping: the queen-side one swaps", "4k3/pppppppp/8/8/8/8/8/2RKR3 w EC - 0 1", "KQ", "KQ"},
      {"king crosses five squares", "4k3/8/8/8/8/8/8/1K5R w H - 0 1", "K", "K"},
      {"a piece between king and target", "4k3/8/8/8/8/8/8/1K1N3R w H - 0 1", "", ""},
      {"a piece between rook and target", "4k3/8/8/8/8/8/8/RNK5 w A - 0 1", "", ""},
      {"a square the king crosses is attacked", "4k3/8/8/8/8/8/4r3/1K5R w H - 0 1", "", ""},
      {"king on its target but in check", "4k3/8/8/8/8/8/6r1/6KR w H - 0 1", "", ""},
      {"only the rook's path is attacked", "4k3/8/8/8/8/8/1r6/R4K2 w A - 0 1", "Q", "Q"},
      // The rook that moves away was the only piece between the king and a queen or rook
      // on the back rank: the path test passes, the legality test after the move does not.
      {"rook shields the king, king stays", "4k3/8/8/8/8/8/8/qRK5 w B - 0 1", "Q", ""},
      {"rook shields the king's target", "4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", "Q", ""},
      {"black, the other rook in the way", "1k2r2r/8/8/8/8/8/8/4K3 b h - 0 1", "", ""},
      {"black, king on its target", "6kr/8/8/8/8/8/8/4K3 b h - 0 1", "K", "K"},
  };
  for (const auto& c : cases) {
    CastlingsFound f = castlings(c.fen);
    EXPECT_EQ(f.pseudo, c.pseudo) << c.name;
    EXPECT_EQ(f.legal, c.legal) << c.name;
  }
}

TEST(MoveGen, LegalListDropsMovesThatLeaveTheKingAttacked) {
  struct Case {
    const char* fen;
    const char* illegal;
  };
  const Case cases[] = {
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},  // pinned bishop
      {"8/8/8/8/8/2k5/8/K7 w - - 0 1", "a1b2"},       // next to the other king
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6"},   // en passant opens the rank
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(contains(all_moves(c.fen), c.illegal)) << c.fen;
    EXPECT_FALSE(contains(legal_moves(c.fen), c.illegal)) << c.fen;
  }
  EXPECT_TRUE(legal_moves("8/8/8/8/8/8/PPP5/8 w - - 0 1").empty());  // no king
}

// Boards far beyond any game (the FEN reader allows up to 32 men) must never overrun a
// move buffer; the sanitizer build makes an overrun fatal.
TEST(MoveGen, CrowdedBoardsStayInsideTheBuffer) {
  for (const char* fen : {"QQQQQQQQ/QQQQQQQQ/QQQ1QQQQ/8/8/8/8/K6k w - - 0 1",
                          "K7/QQQQQQQQ/8/QQQQQQQQ/8/QQQQQQQ1/8/7k w - - 0 1",
                          "k7/PPPPPPPP/8/PPPPPPPP/8/8/PPPPPPP1/K7 w - - 0 1"}) {
    static Position pos;
    pos = position_from(fen);
    Move moves[MAX_MOVES];
    int all = static_cast<int>(generate_all_moves(pos, moves) - moves);
    int tactical = static_cast<int>(generate_tactical_moves(pos, moves) - moves);
    EXPECT_LE(all, MAX_MOVES);
    EXPECT_LE(tactical, MAX_MOVES);
    MoveList list;
    generate_legal_moves(pos, list);
    EXPECT_LE(list.count, MAX_MOVES);
    expect_consistent(pos);
  }
}

// The picker takes its quiet moves from this list and breaks ties by their place in it, so
// it must be the full list's quiet moves in the full list's order, at every node two plies
// below each shared position (double pushes, castling and Chess960 castling included) and
// on boards whose full list is cut at the buffer's end.
TEST(MoveGen, QuietListIsTheFullListWithoutCapturesAndPromotions) {
  auto expect_same = [](const Position& pos, const std::string& where) {
    Move all[MAX_MOVES], quiet[MAX_MOVES];
    std::vector<Move> expected;
    for (Move *m = all, *end = generate_all_moves(pos, all); m < end; ++m)
      if (!is_capture(*m) && !is_promotion(*m)) expected.push_back(*m);
    EXPECT_EQ(std::vector<Move>(quiet, generate_quiet_moves(pos, quiet)), expected) << where;
  };
  for (const char* file : {"perft-positions.epd", "perft960-positions.epd"}) {
    for (const PerftFileCase& c : read_perft_file(file)) {
      static Position pos;
      pos = position_from(c.fen.c_str());
      Move first[MAX_MOVES], second[MAX_MOVES];
      expect_same(pos, c.fen);
      for (Move *a = first, *a_end = generate_all_moves(pos, first); a < a_end; ++a) {
        make_move(pos, *a);
        if (mover_king_safe(pos)) {
          expect_same(pos, c.fen + " " + move_to_uci(*a));
          for (Move *b = second, *b_end = generate_all_moves(pos, second); b < b_end; ++b) {
            make_move(pos, *b);
            if (mover_king_safe(pos)) expect_same(pos, c.fen + " " + move_to_uci(*a) + " " + move_to_uci(*b));
            unmake_move(pos, *b);
          }
        }
        unmake_move(pos, *a);
      }
      if (HasFailure()) return;
    }
  }
  for (const char* fen : {"QQQQQQQQ/QQQQQQQQ/QQQ1QQQQ/8/8/8/8/K6k w - - 0 1", "K7/QQQQQQQQ/8/QQQQQQQQ/8/QQQQQQQ1/8/7k w - - 0 1"})
    expect_same(position_from(fen), fen);
}


// A table move can be any 16 bits: another position's move, or half of a slot that two
// threads wrote at once. Every encoding must be accepted exactly when the generator lists
// it, castling and en passant of both kinds of chess included.
TEST(MoveGen, PseudoLegalTestAcceptsExactlyTheGeneratedMoves) {
  for (const char* file : {"perft-positions.epd", "perft960-positions.epd"}) {
    const std::vector<PerftFileCase> cases = read_perft_file(file);
    ASSERT_FALSE(cases.empty()) << file;
    for (const PerftFileCase& c : cases) {
      static Position pos;
      pos = position_from(c.fen.c_str());
      Move list[MAX_MOVES];
      std::vector<bool> generated(1 << 16, false);
      for (Move *m = list, *end = generate_all_moves(pos, list); m < end; ++m) generated[*m] = true;
      for (uint32_t m = 0; m < (1u << 16); ++m)
        ASSERT_EQ(is_pseudo_legal(pos, static_cast<Move>(m)), generated[m]) << c.fen << " " << move_to_uci(m);
    }
  }
}
