// The UCI_Chess960 mode as a GUI meets it: the option, castling text read and written in
// the form of the mode, the board display, and the self-checks on Chess960 positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/perft_files.h"
#include "uci/uci_test_support.h"

namespace {

std::string castling_line(const char* line, bool on) {
  Chess960Mode mode(on);
  static Position pos;
  run_line(line, pos);
  std::string out = run_line("d", pos);
  size_t at = out.find("Castling:");
  return out.substr(at, out.find('\n', at) - at);
}

}  // namespace

TEST(Chess960Uci, OptionSwitchesTheMode) {
  init_engine_tables();
  Chess960Mode mode(false);
  cmd_setoption("setoption name UCI_Chess960 value true");
  EXPECT_TRUE(chess960);
  cmd_setoption("setoption name UCI_Chess960 value false");
  EXPECT_FALSE(chess960);
}

// Each mode reads castling in the form it writes; the other form is no move, except where
// it is an ordinary king move of its own.
TEST(Chess960Uci, PositionCommandReadsTheCastlingOfTheMode) {
  init_engine_tables();
  const struct {
    bool chess960;
    const char* line;
    const char* fen;
  } cases[] = {
      {true, "position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1h1", "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
      {true, "position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1a1", "4k3/8/8/8/8/8/8/2KR3R b - - 1 1"},
      {true, "position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1g1", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {false, "position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1g1", "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
      // King f1, rook h1: f1g1 is the king's step, the castling is f1h1 in both modes.
      {true, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1g1", "4k3/8/8/8/8/8/8/6KR b - - 1 1"},
      {true, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {false, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {true, "position fen 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1 moves e1b1 e8g8",
       "1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR2R1 w - - 2 2"},
  };
  static Position got, want;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Chess960Mode mode(c.chess960);
    cmd_position(c.line, got);
    set_fen(want, c.fen);
    expect_same_position(got, want);
  }
}

TEST(Chess960Uci, DisplayNamesTheRightsByRookFileInChess960) {
  init_engine_tables();
  EXPECT_EQ(castling_line("position startpos", false), "Castling: KQkq");
  EXPECT_EQ(castling_line("position startpos", true), "Castling: HAha");
  const char* line = "position fen rbkrbnnq/p1ppp1pp/5p2/1p6/8/7P/PPPPPPPN/RBKRB1NQ w KQkq - 0 3";
  EXPECT_EQ(castling_line(line, true), "Castling: DAda");
  EXPECT_EQ(castling_line(line, false), "Castling: KQkq");
  EXPECT_EQ(castling_line("position fen 4k2r/8/8/8/8/8/8/1R2K3 w Bh - 0 1", true), "Castling: Bh");
}

// The only mate is castling king side: the rook then checks along the first rank, which
// the king on e1 blocks for every other rook move.
TEST(Chess960Uci, SearchAndPerftWriteCastlingInTheFormOfTheMode) {
  init_engine_tables();
  const char* mate = "position fen 8/8/8/8/8/2NN4/3PPP2/k3K2R w K - 0 1";
  for (bool on : {false, true}) {
    Chess960Mode mode(on);
    static Position pos;
    run_line(mate, pos);
    std::string out = run_line("go depth 3", pos);
    EXPECT_NE(out.find(on ? "bestmove e1h1\n" : "bestmove e1g1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(on ? " pv e1h1\n" : " pv e1g1\n"), std::string::npos) << out;
    out = run_line("perft 1", pos);
    EXPECT_NE(out.find(on ? "\ne1h1: 1\n" : "\ne1g1: 1\n"), std::string::npos) << out;
  }
}

// The self-checks must hold on every Chess960 position, in both modes.
TEST(Chess960Uci, SelfChecksHoldOnTheChess960Positions) {
  init_engine_tables();
  std::vector<PerftFileCase> cases = read_perft_file("perft960-positions.epd");
  ASSERT_EQ(cases.size(), 60u);
  static Position pos;
  for (bool on : {false, true}) {
    Chess960Mode mode(on);
    for (const PerftFileCase& c : cases) {
      set_fen(pos, c.fen.c_str());
      EXPECT_NE(run_line("dupcheck", pos).find(", Duplicates: 0\n"), std::string::npos) << c.fen;
      EXPECT_EQ(run_line("illegalcheck", pos), "No illegal moves found among move_is_legal=true set.\n") << c.fen;
    }
  }
}
