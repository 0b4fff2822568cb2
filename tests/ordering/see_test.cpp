// Exchange evaluation on worked exchanges: defended and undefended targets, x-rays
// through the moving piece and through recapturers, en passant, promotions, the king.
#include "ordering/see.h"

#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "search/search_fixture.h"
#include "tools/perft_files.h"

namespace {

struct SeeCase {
  const char* name;
  const char* fen;
  const char* move;
  int expected;
};

const SeeCase SEE_CASES[] = {
    {"pawn takes undefended queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 900},
    {"queen takes pawn defended by pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},
    {"knight takes rook defended by pawn", "4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", 200},
    // The queen behind the rook counts from the start: the rook's square leaves occ.
    {"rook with queen behind it", "r3k3/p7/8/8/8/8/R7/Q3K3 w - - 0 1", "a2a7", 100},
    {"rook alone", "r3k3/p7/8/8/8/8/R7/4K3 w - - 0 1", "a2a7", -400},
    // The black queen joins only after the d6 pawn has recaptured.
    {"x-ray behind a recapturing pawn", "4k3/2q5/3p4/4n3/8/3N4/8/4R1K1 w - - 0 1", "d3e5", 0},
    {"same without the queen", "4k3/8/3p4/4n3/8/3N4/8/4R1K1 w - - 0 1", "d3e5", 100},
    {"en passant without defender", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"quiet promotion to a free square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 100},
    {"quiet promotion under a rook", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0},
    {"king takes a defended pawn", "4k3/8/8/8/8/3p4/4p3/4K3 w - - 0 1", "e1e2", 100 - 20000},
    {"black to move, bishop takes defended knight", "4k3/8/2b5/8/4N3/5P2/8/4K3 b - - 0 1", "c6e4", 0},
};

TEST(See, WorkedExchanges) {
  for (const SeeCase& c : SEE_CASES) {
    Position pos = position_from(c.fen);
    Move m = find_move(pos, c.move);
    ASSERT_NE(m, MOVE_NONE) << c.name;
    const uint64_t key = pos.key;
    EXPECT_EQ(see(pos, m), c.expected) << c.name;
    EXPECT_EQ(pos.key, key) << c.name;
  }
}

// Every ray and knight square around d4 filled: 35 attackers, more than a game can have,
// so the exchange runs past the swap list's 32 entries and must stop at its end.
TEST(See, LongExchangeStaysInTheSwapList) {
  engine_setup();
  static Position pos;
  std::memset(&pos, 0, sizeof(pos));
  for (int& sq : pos.board) sq = NO_PIECE;
  auto put = [](int code, const char* sq) {
    const int s = (sq[0] - 'a') + 8 * (sq[1] - '1');
    pos.pieces[code] |= square_bb(s);
    pos.by_color[code / 6] |= square_bb(s);
    pos.occupied |= square_bb(s);
    pos.board[s] = code;
  };
  for (const char* sq : {"d3", "d2", "d1", "c3", "b2", "a1", "e3", "f2", "g1", "a4", "b4", "c4"})
    put(make_piece(WHITE, QUEEN), sq);
  for (const char* sq : {"c2", "e2", "b3", "f3"}) put(make_piece(WHITE, KNIGHT), sq);
  for (const char* sq : {"d5", "d6", "d7", "d8", "e4", "f4", "g4", "h4", "c5", "b6", "a7", "e5", "f6", "g7", "h8"})
    put(make_piece(BLACK, QUEEN), sq);
  for (const char* sq : {"b5", "c6", "e6", "f5"}) put(make_piece(BLACK, KNIGHT), sq);
  put(make_piece(BLACK, PAWN), "d4");
  pos.side = WHITE;
  pos.ep_square = NO_SQUARE;
  const Move m = encode_move(10, 27, KIND_CAPTURE);  // c2xd4
  const int v = see(pos, m);
  // Either side may stop: black keeps the knight-for-pawn loss away from white's +100,
  // white can stop after the first recapture.
  EXPECT_LE(v, 100);
  EXPECT_GE(v, 100 - 300);
}

// The quiescence search skips the exchange evaluation of a capture whose bound is below
// what it needs, so the bound must never be below the exchange value: every tactical move
// two plies below each shared position, with en passant and promotions among them.
TEST(See, BoundIsNeverBelowTheExchange) {
  int checked = 0;
  for (const PerftFileCase& c : read_perft_file("perft-positions.epd")) {
    static Position pos;
    pos = position_from(c.fen.c_str());
    Move first[MAX_MOVES], tactical[MAX_MOVES];
    for (Move *a = first, *a_end = generate_all_moves(pos, first); a < a_end; ++a) {
      make_move(pos, *a);
      for (Move *t = tactical, *t_end = generate_tactical_moves(pos, tactical); t < t_end; ++t, ++checked)
        ASSERT_GE(see_bound(pos, *t), see(pos, *t)) << c.fen << " " << move_to_uci(*a) << " " << move_to_uci(*t);
      unmake_move(pos, *a);
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
