#include <gtest/gtest.h>

#include <string>

#include "movegen/legal_count.h"
#include "movegen/movegen.h"
#include "position/position_checks.h"
#include "test_support.h"
#include "tools/perft_files.h"

namespace {

int reference_count(Position& pos) {
  MoveList list;
  generate_legal_moves(pos, list);
  return list.count;
}

// A move that the guard calls surely legal must pass the test after make_move.
void expect_guard_holds(Position& pos, const std::string& root) {
  if (!pos.pieces[make_piece(pos.side, KING)]) return;
  const KingGuard guard = king_guard(pos);
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  for (Move* m = moves; m < end; ++m) {
    if (!surely_legal(guard, *m)) continue;
    make_move(pos, *m);
    const bool safe = mover_king_safe(pos);
    unmake_move(pos, *m);
    ASSERT_TRUE(safe) << move_to_uci(*m) << " below root " << root;
  }
}

// Compares the count with the made moves at every node of the tree below `pos`, checks
// that counting leaves the position as it was, and that the guard never passes a move
// that exposes the king.
void expect_counts_match(Position& pos, int depth, const std::string& root) {
  const uint64_t key = pos.key;
  const int history_len = pos.history_len;
  const int counted = count_legal_moves(pos);
  ASSERT_EQ(counted, reference_count(pos)) << "root " << root << ", " << depth << " plies above the walk's end";
  ASSERT_EQ(pos.key, key);
  ASSERT_EQ(pos.history_len, history_len);
  expect_guard_holds(pos, root);
  if (testing::Test::HasFatalFailure()) return;
  if (depth == 0) return;
  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    make_move(pos, list.moves[i]);
    expect_counts_match(pos, depth - 1, root);
    unmake_move(pos, list.moves[i]);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

// Each board stresses one rule of the count; the made moves decide what is right.
TEST(LegalCount, AwkwardBoardsMatchTheMadeMoves) {
  const char* fens[] = {
      "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1",                      // pinned pawn may take its pinner only
      "4r1k1/8/8/8/8/8/4P3/4K3 w - - 0 1",                      // pinned pawn pushes along the pin
      "4k3/8/8/8/1b6/8/3R4/4K3 w - - 0 1",                      // pinned rook on a diagonal: no move
      "4k3/8/8/8/1b6/8/3Q4/4K3 w - - 0 1",                      // pinned queen slides along the pin
      "4k3/8/8/8/1b6/8/3N4/r3K3 w - - 0 1",                     // pinned knight cannot block a check
      "4k3/8/8/8/8/3n4/8/r3K2R w K - 0 1",                      // double check: king moves only
      "4k3/8/8/8/8/3n4/2B5/4K3 w - - 0 1",                      // knight check: capture, no block
      "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",                         // the king cannot step along the ray
      "4r1b1/5P2/8/8/2K5/8/8/7k w - - 0 1",                     // pinned pawn promotes by taking the pinner
      "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",                       // promotions, pushed and capturing
      "4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1",                       // black promotions on the first rank
      "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",                       // en passant would open the rank
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",                      // en passant takes the checking pawn
      "8/8/8/8/8/2k5/1K6/2R5 w - - 0 1",                        // kings side by side: only Rxc3 or a king move
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                        // the enemy king can be taken
      "8/8/8/8/8/8/PPP5/8 w - - 0 1",                           // no king to move
      "8/8/8/8/8/8/8/R3K3 w Q - 0 1",                           // no enemy king
      "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1",                 // castling through an attacked square
      "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1",                 // castling out of check
      "7k/8/8/8/8/8/8/qRK5 w B - 0 1",                          // Chess960: the castling rook shields c1
      "7k/8/8/8/8/8/8/1R3KR1 w G - 0 1",                        // Chess960: king and rook swap squares
      "6rk/8/8/8/8/8/8/1R3KR1 w G - 0 1",                       // ... onto a file the enemy rook holds
      "QQQQQQQk/Q6Q/Q6Q/Q6Q/Q6Q/Q1Q4Q/Q6Q/KQQQQQQQ w - - 0 1",  // 279 moves, cut where the list ends
  };
  for (const char* fen : fens) {
    static Position pos;
    pos = position_from(fen);
    expect_counts_match(pos, 1, fen);
    expect_consistent(pos);
  }
}

// Every node two plies deep below each shared position: checks, pins, promotions, castling
// and the en-passant squares that the first moves create, Chess960 castlings included.
TEST(LegalCount, SharedPositionsMatchTheMadeMovesAtEveryNode) {
  for (const char* file : {"perft-positions.epd", "perft960-positions.epd"}) {
    std::vector<PerftFileCase> cases = read_perft_file(file);
    ASSERT_GE(cases.size(), 50u) << file;
    for (const PerftFileCase& c : cases) {
      engine_setup();
      static Position pos;
      ASSERT_TRUE(set_fen(pos, c.fen.c_str())) << c.fen;
      expect_counts_match(pos, 2, c.fen);
      if (HasFatalFailure()) return;
    }
  }
}
