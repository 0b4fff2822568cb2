// The position command: start position or FEN, then moves matched against the legal list.
#include <gtest/gtest.h>

#include <string>

#include "movegen/movegen.h"
#include "uci/uci_test_support.h"

namespace {

struct PositionCase {
  const char* line;
  const char* fen;  // the position the line must produce
  int history_len;
};

const PositionCase POSITION_CASES[] = {
    {"position startpos", START_FEN, 0},
    {"position startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 2},
    // The second e2e4 is black's turn and illegal: skipped, d7d5 still played.
    {"position startpos moves e2e4 e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 2},
    {"position   startpos   moves   g1f3    g8f6  ", "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2", 2},
    {"position startpos xmoves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1},
    {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 3 40 moves e1g1 e8d7",
     "8/3k4/8/8/8/8/8/R4RK1 w - - 5 41", 2},
    {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1c1", "4k3/8/8/8/8/8/8/2KR3R b - - 1 1", 1},
    // A FEN cut short still ends at "moves", so the moves are played.
    {"position fen 4k3/8/8/8/8/8/8/4K3 w - moves e1e2", "4k3/8/8/8/8/8/4K3/8 b - - 1 1", 1},
    {"position fen 4k3/8/8/8/8/8/8/4K3 w moves e1e2 e8e7", "8/4k3/8/8/8/8/4K3/8 w - - 2 2", 2},
    {"position fen 4k3/8/8/8/8/8/8/4K3 moves e1e2", "4k3/8/8/8/8/8/4K3/8 b - - 1 1", 1},
    // Promotions need their lower-case letter; the bare and upper-case forms are skipped.
    {"position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8 e7e8Q e7e8q", "4Q3/6k1/8/8/8/8/8/4K3 b - - 0 1", 1},
    {"position fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 moves e7e8n", "4N3/6k1/8/8/8/8/8/4K3 b - - 0 1", 1},
    // Castling written as the king taking its own rook is no UCI move.
    {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1h1", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0},
    {"position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3 moves e5f6",
     "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", 1},
    {"position startpos moves e2", START_FEN, 0},
};

TEST(PositionCommand, ProducesTheExpectedPositionForEachLine) {
  init_engine_tables();
  static Position got, want;
  for (const PositionCase& c : POSITION_CASES) {
    SCOPED_TRACE(c.line);
    set_fen(got, "8/8/8/8/8/8/8/K6k w - - 0 1");
    cmd_position(c.line, got);
    set_fen(want, c.fen);
    expect_same_position(got, want);
    EXPECT_EQ(got.history_len, c.history_len);
  }
}

TEST(PositionCommand, HistoryHoldsTheKeysOfThePositionsBeforeEachMove) {
  init_engine_tables();
  static Position pos, after_e4;
  cmd_position("position startpos moves e2e4 e7e5", pos);
  set_fen(after_e4, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  ASSERT_EQ(pos.history_len, 2);
  EXPECT_EQ(pos.history[0].key, 0xe2adaad23b96d882ULL);
  EXPECT_EQ(pos.history[1].key, after_e4.key);
  // A new command starts from scratch: only its own moves are in the history.
  cmd_position("position startpos moves d2d4", pos);
  EXPECT_EQ(pos.history_len, 1);
}

TEST(PositionCommand, LineWithoutStartposOrFenLeavesThePositionAlone) {
  init_engine_tables();
  static Position pos, before;
  cmd_position("position startpos moves e2e4", pos);
  before = pos;
  for (const char* line : {"position", "position ", "position moves e7e5", "position fne 8/8/8/8/8/8/8/8 w - - 0 1"}) {
    cmd_position(line, pos);
    expect_same_position(pos, before);
    EXPECT_EQ(pos.history_len, 1);
  }
}

// Knights out and back: every move stays legal however long the game runs.
std::string shuffling_game(int cycles) {
  std::string line = "position startpos moves";
  for (int i = 0; i < cycles; i++) line += " g1f3 g8f6 f3g1 f6g8";
  return line + " b1c3";
}

TEST(PositionCommand, GameLongerThanTheHistoryIsPlayedToItsEnd) {
  init_engine_tables();
  const int cycles = 400;  // 1601 plies, beyond MAX_HISTORY
  static Position pos, want;
  cmd_position(shuffling_game(cycles).c_str(), pos);
  const int plies = 4 * cycles + 1;
  std::string fen = "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - " + std::to_string(plies) + " " +
                    std::to_string(1 + plies / 2);
  set_fen(want, fen.c_str());
  expect_same_position(pos, want);
  EXPECT_EQ(pos.fullmove_number, want.fullmove_number);
  // Room for a search remains, and the newest entry is the position before b1c3.
  EXPECT_LE(pos.history_len, MAX_HISTORY - HISTORY_SEARCH_RESERVE);
  EXPECT_GE(pos.history_len, HISTORY_TRIM_KEEP);
  EXPECT_EQ(pos.history[pos.history_len - 1].key, 0xe2adaad23b96d882ULL);
  MoveList legal;
  generate_legal_moves(pos, legal);
  EXPECT_EQ(legal.count, 20);
}

}  // namespace
