// The whole evaluation: symmetry, draws by material, positions without kings, and the
// colour-mirror property over many positions under both styles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "eval_fixtures.h"
#include "movegen/movegen.h"

namespace {

class Evaluate : public ::testing::Test {
 protected:
  void SetUp() override { init_eval_test_tables(); }
  void TearDown() override { select_style(STYLE_PESTO); }
};

TEST_F(Evaluate, SelfMirroredPositionsLeaveTheTempo) {
  const char* fens[] = {
      START_FEN,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
      "r1bq1rk1/ppp2ppp/2n2n2/2bpp3/2BPP3/2N2N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
  };
  for (int style : {STYLE_PESTO, STYLE_LINEAR}) {
    select_style(style);
    for (const char* fen : fens) EXPECT_EQ(evaluate(eval_position(fen)), TEMPO_BONUS) << style << " " << fen;
  }
}

TEST_F(Evaluate, MaterialThatCannotMate) {
  const char* draws[] = {
      "8/8/8/4k3/8/8/8/4K3 w - - 0 1",
      "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",
      "8/8/8/4k3/8/8/8/1N2K3 b - - 0 1",
      "8/8/8/4k3/8/8/8/1N2KN2 w - - 0 1",
      "2b5/8/8/4k3/8/8/8/4K3 w - - 0 1",
      "5b2/8/8/4k3/8/8/8/2B1K3 w - - 0 1",  // both bishops on dark squares
  };
  for (const char* fen : draws) {
    Position pos = eval_position(fen);
    EXPECT_TRUE(insufficient_material(pos)) << fen;
    EXPECT_EQ(evaluate(pos), 0) << fen;
  }
  const char* not_draws[] = {
      "2b5/8/8/4k3/8/8/8/2B1K3 w - - 0 1",   // bishops on different colours
      "8/8/8/4k3/8/8/8/1NB1K3 w - - 0 1",    // bishop and knight can mate
      "8/8/8/4k3/8/8/8/2BBK3 w - - 0 1",
      "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
      "1n6/8/8/4k3/8/8/8/1N2K3 w - - 0 1",   // a knight each is not in the list
  };
  for (const char* fen : not_draws) EXPECT_FALSE(insufficient_material(eval_position(fen))) << fen;
}

// A cached value is served only for the same key and the same running score: the same
// board set up under the other Style must not get the first Style's value.
TEST_F(Evaluate, CacheServesOnlyTheSameKeyAndTotal) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  Position pesto = eval_position(fen);
  const int pesto_value = evaluate(pesto);
  EvalCacheEntry& slot = test_caches().evals[pesto.key & (EVAL_CACHE_SIZE - 1)];
  ASSERT_EQ(slot.key, pesto.key);
  slot.value = pesto_value + 1234;  // a hit is served from the slot
  EXPECT_EQ(evaluate(pesto), pesto_value + 1234);
  slot.value = pesto_value;

  select_style(STYLE_LINEAR);
  Position linear = eval_position(fen);
  ASSERT_EQ(linear.key, pesto.key);
  ASSERT_NE(linear.pst_total, pesto.pst_total);
  EXPECT_EQ(evaluate(linear), compute_evaluation(linear));
  EXPECT_EQ(evaluate(pesto), pesto_value);
}

TEST_F(Evaluate, UnstoppablePawnDecidesTheEnding) {
  Position pos = eval_position("7k/P7/8/8/8/8/8/7K w - - 0 1");
  EXPECT_GT(evaluate(pos), 600);
}

// Positions set up without one or both kings: the king-dependent rules step aside and every
// other term still counts, with no read outside a table (the sanitizer build checks that).
TEST_F(Evaluate, PositionsWithoutKings) {
  struct Case {
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", 0},
      {"8/8/8/8/8/8/8/8 b - - 0 1", 0},
      {"8/8/8/8/8/8/8/2B5 w - - 0 1", 0},  // still too little to mate
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(eval_position(c.fen)), c.expected) << c.fen;

  const char* fens[] = {
      "8/8/8/8/3p4/8/4P3/8 w - - 0 1",      // KPK shape without kings
      "4k3/8/8/8/8/8/3P4/8 w - - 0 1",      // the pawn side has no king
      "8/8/8/8/8/8/3P4/4K3 b - - 0 1",      // the lone side has no king
      "8/3P4/8/8/8/8/8/r3R3 w - - 0 1",     // rook and pawn against rook
      "8/8/8/8/8/8/8/2B1N3 w - - 0 1",      // KBN material
      "7k/8/8/7P/8/8/8/3B4 w - - 0 1",      // wrong bishop without the strong king
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1",
  };
  for (const char* fen : fens) {
    Position pos = eval_position(fen);
    int white = pos.pieces[make_piece(WHITE, KING)] ? 1 : 0;
    int black = pos.pieces[make_piece(BLACK, KING)] ? 1 : 0;
    EXPECT_EQ(endgame_bonus(pos), 0) << fen;
    if (!white) {
      EXPECT_EQ(eval_attack_terms(pos, pawn_sets(pos)).king_danger[WHITE], 0) << fen;
    }
    if (!black) {
      EXPECT_EQ(eval_attack_terms(pos, pawn_sets(pos)).king_danger[BLACK], 0) << fen;
    }
    int v = evaluate(pos);
    EXPECT_LT(v < 0 ? -v : v, SCORE_MATE_BOUND) << fen;
  }
  // With kings gone from both sides the start position is still balanced.
  EXPECT_EQ(evaluate(eval_position("rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1")), TEMPO_BONUS);
}

// The lowest-square rule for a second queen is the only term that is not mirror-exact.
bool mirror_exact(const Position& pos) {
  return popcount(pos.pieces[make_piece(WHITE, QUEEN)]) <= 1 && popcount(pos.pieces[make_piece(BLACK, QUEEN)]) <= 1;
}

std::vector<std::string> perft_fens() {
  std::vector<std::string> fens;
  std::ifstream in(shared_path("data/perft-positions.epd"));
  std::string line;
  while (std::getline(in, line)) {
    size_t cut = line.find(';');
    if (cut != std::string::npos && cut > 0) fens.push_back(line.substr(0, cut));
  }
  return fens;
}

// Checks one position against its mirror; returns false after the first mismatch.
bool check_mirror(const Position& pos, int style) {
  if (!mirror_exact(pos)) return true;
  std::string fen = fen_text(pos, false);
  std::string mirrored = fen_text(pos, true);
  Position a = eval_position(fen.c_str());
  Position b = eval_position(mirrored.c_str());
  int va = evaluate(a);
  int vb = evaluate(b);
  EXPECT_EQ(va, vb) << "style " << style << "\n  " << fen << "\n  " << mirrored;
  EXPECT_GE(eval_attack_terms(a, pawn_sets(a)).king_danger[WHITE], 0);
  EXPECT_LE(eval_attack_terms(a, pawn_sets(a)).king_danger[WHITE], 920) << fen;
  EXPECT_LE(eval_attack_terms(a, pawn_sets(a)).king_danger[BLACK], 920) << fen;
  return va == vb;
}

TEST_F(Evaluate, ColourMirrorGivesTheSameValue) {
  std::vector<std::string> fens = perft_fens();
  ASSERT_GE(fens.size(), 50u);
  fens.push_back(START_FEN);
  const int plies = SANITIZED_BUILD ? 40 : 120;
  static Position game;
  for (int style : {STYLE_PESTO, STYLE_LINEAR}) {
    select_style(style);
    std::srand(12345);
    for (const std::string& start : fens) {
      set_fen(game, start.c_str());
      if (!check_mirror(game, style)) return;
      for (int ply = 0; ply < plies; ++ply) {
        MoveList list;
        generate_legal_moves(game, list);
        if (list.count == 0) break;
        make_move(game, list.moves[std::rand() % list.count]);
        if (!check_mirror(game, style)) return;
      }
    }
  }
}

}  // namespace
