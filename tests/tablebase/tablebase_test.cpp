// Syzygy adapter: configuration, the WDL probe and the root move, against the test tables.
#include "tablebase/tablebase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "tablebase/fathom.h"
#include "test_support.h"

namespace {

std::string no_tables_dir() { return shared_path("no-such-directory-" + std::to_string(getpid())); }

// Probing is process-wide state: the suite opens the tables once (each opening makes the
// library remap every file) and closes them at the end, so that other suites search
// without tables. Tests that reconfigure put the tables back before they finish.
class TablebaseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_setup();
    tb_configure(shared_path("syzygy").c_str());
  }
  static void TearDownTestSuite() { tb_configure(no_tables_dir().c_str()); }
};

TEST_F(TablebaseTest, ConfigureFollowsTheTablesFound) {
  EXPECT_EQ(tb_piece_limit, 5);
  tb_configure(testing::TempDir().c_str());  // a directory without tables
  EXPECT_EQ(tb_piece_limit, 0);
  tb_configure(shared_path("syzygy").c_str());
  EXPECT_EQ(tb_piece_limit, 5);
  tb_configure(no_tables_dir().c_str());
  EXPECT_EQ(tb_piece_limit, 0);
  // A list reaches the tables in any of its directories.
  tb_configure((no_tables_dir() + PATH_LIST_SEPARATOR + shared_path("syzygy")).c_str());
  EXPECT_EQ(tb_piece_limit, 5);
  // An empty path switches the tables off; probing must then not reach the library.
  tb_configure("");
  EXPECT_EQ(tb_piece_limit, 0);
  Position pos = position_from("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  Move m = 77;
  EXPECT_FALSE(tb_root_move(pos, &m));
  tb_configure(shared_path("syzygy").c_str());
  EXPECT_EQ(tb_piece_limit, 5);
}

// Every configuration replaces what the last one found, an empty path included, and a
// library freed in between starts afresh; the limit is the library's own report each time.
TEST_F(TablebaseTest, RepeatedConfigurationsAndFrees) {
  Position pos = position_from("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (const char* off : {"", "<empty>"}) {
      tb_configure(shared_path("syzygy").c_str());
      EXPECT_EQ(tb_piece_limit, 5) << cycle;
      int wdl = 99;
      EXPECT_TRUE(tb_probe_wdl(pos, &wdl)) << cycle;
      EXPECT_EQ(wdl, 2) << cycle;
      tb_configure(off);
      EXPECT_EQ(tb_piece_limit, 0) << cycle << " '" << off << "'";
      tb_free();
    }
  }
  tb_configure(shared_path("syzygy").c_str());
  EXPECT_EQ(tb_piece_limit, 5);
}

TEST_F(TablebaseTest, NothingIsProbedWithoutTables) {
  tb_configure(no_tables_dir().c_str());
  Position pos = position_from("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  int wdl = 99;
  Move m = 77;
  EXPECT_FALSE(tb_probe_wdl(pos, &wdl));
  EXPECT_FALSE(tb_root_move(pos, &m));
  EXPECT_EQ(m, 0);
  tb_configure(shared_path("syzygy").c_str());
}

TEST_F(TablebaseTest, WdlFromTheSideToMove) {
  struct Case {
    const char* fen;
    int wdl;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 2},    // KQvK
      {"8/8/8/4k3/8/8/8/4K2Q b - - 0 1", -2},
      {"8/8/8/4k3/8/8/8/4K2N w - - 0 1", 0},    // KNvK
      {"8/8/8/4k3/8/8/4P3/4K3 b - - 0 1", 0},   // KPvK, black holds the opposition
      {"8/8/8/8/8/2k5/4P3/4K3 w - - 0 1", 2},   // KPvK, white wins
      {"8/8/8/3k4/8/8/R1K5/6r1 b - - 0 1", 0},  // KRvKR
      {"8/8/8/3k4/8/6r1/2K1Q3/R7 w - - 0 1", 2},  // KQRvKR
      // Only the en-passant capture bxa3 saves black; the probe must see the ep square.
      {"8/8/8/8/Pp6/8/8/K3k3 b - a3 0 1", 0},
      {"8/8/8/8/Pp6/8/8/K3k3 b - - 0 1", -2},
  };
  for (const Case& c : cases) {
    Position pos = position_from(c.fen);
    int wdl = 99;
    ASSERT_TRUE(tb_probe_wdl(pos, &wdl)) << c.fen;
    EXPECT_EQ(wdl, c.wdl) << c.fen;
  }
}

TEST_F(TablebaseTest, RefusesPositionsTheTablesCannotAnswer) {
  struct Case {
    const char* fen;
    int ep;  // forced en-passant square, NO_SQUARE to keep the FEN's
    const char* why;
  } cases[] = {
      {"8/8/8/3k4/8/8/8/R3K3 w Q - 0 1", NO_SQUARE, "castling right left"},
      {"4k3/8/8/8/8/8/8/4Q1K1 w - - 0 1", NO_SQUARE, "black in check with white to move"},
      {"8/8/8/4k3/8/8/8/7Q w - - 0 1", NO_SQUARE, "no white king"},
      {"8/8/8/2k5/8/8/8/1QRNBK1N w - - 0 1", NO_SQUARE, "more pieces than any table"},
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 44, "en-passant square without the pawn that passed it"},
      {"8/8/8/4k3/4p3/8/8/4K2Q w - - 0 1", 20, "en-passant square on the wrong side"},
  };
  for (const Case& c : cases) {
    Position pos = position_from(c.fen);
    if (c.ep != NO_SQUARE) pos.ep_square = c.ep;
    int wdl = 99;
    Move m = 77;
    EXPECT_FALSE(tb_probe_wdl(pos, &wdl)) << c.why;
    EXPECT_FALSE(tb_root_move(pos, &m)) << c.why;
    EXPECT_EQ(m, 0) << c.why;
  }
  // The WDL probe needs a fresh fifty-move count; the root probe takes any.
  Position pos = position_from("8/8/8/4k3/8/8/8/4K2Q w - - 3 1");
  int wdl = 99;
  Move m = 0;
  EXPECT_FALSE(tb_probe_wdl(pos, &wdl));
  EXPECT_TRUE(tb_root_move(pos, &m));
  EXPECT_NE(m, 0);
}

// The root move must be legal and keep the table's verdict: after it the opponent's WDL
// is the negation of ours.
TEST_F(TablebaseTest, RootMoveKeepsTheResult) {
  const char* fens[] = {
      "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",        // KQvK, 3 pieces
      "8/8/8/8/8/2k5/4P3/4K3 w - - 0 1",       // KPvK, win only by the right king move
      "8/8/8/4k3/8/8/4P3/4K3 b - - 0 1",       // KPvK, black keeps the draw
      "8/1k6/8/8/3K4/8/5p2/6R1 b - - 0 1",     // KRvKP from the weaker side
      "8/8/8/3k4/8/6r1/2K1Q3/R7 w - - 0 1",    // KQRvKR, 5 pieces
      "8/8/8/3k4/8/6r1/2K1Q3/R7 b - - 0 1",    // the same, black to move
      "4k3/8/8/8/8/8/1p6/QQ2K3 w - - 0 1",     // KQQvKP
      "8/8/8/8/Pp6/8/8/K3k3 b - a3 0 1",       // en passant is black's only drawing move
  };
  for (const char* fen : fens) {
    static Position pos;
    pos = position_from(fen);
    int before = 99;
    ASSERT_TRUE(tb_probe_wdl(pos, &before)) << fen;
    Move m = 0;
    ASSERT_TRUE(tb_root_move(pos, &m)) << fen;
    ASSERT_NE(m, 0) << fen;
    MoveList legal;
    generate_legal_moves(pos, legal);
    bool found = false;
    for (int i = 0; i < legal.count; ++i) found |= legal.moves[i] == m;
    EXPECT_TRUE(found) << fen << " " << move_to_uci(m);
    make_move(pos, m);
    pos.halfmove_clock = 0;  // the WDL value itself does not depend on the clock
    int after = 99;
    ASSERT_TRUE(tb_probe_wdl(pos, &after)) << fen << " " << move_to_uci(m);
    EXPECT_EQ(after, -before) << fen << " " << move_to_uci(m);
  }
}

TEST_F(TablebaseTest, EnPassantRootMoveHasItsKind) {
  Position pos = position_from("8/8/8/8/Pp6/8/8/K3k3 b - a3 0 1");
  Move m = 0;
  ASSERT_TRUE(tb_root_move(pos, &m));
  EXPECT_EQ(std::string(move_to_uci(m)), "b4a3");
  EXPECT_EQ(move_kind(m), KIND_EN_PASSANT);
}

// b8=N+ forks king and queen and is the only move that does not lose; the queen
// promotion on the same squares must not be played in its place.
TEST_F(TablebaseTest, KnightPromotionIsKept) {
  Position pos = position_from("8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
  Move m = 0;
  ASSERT_TRUE(tb_root_move(pos, &m));
  EXPECT_EQ(std::string(move_to_uci(m)), "b7b8n");
  EXPECT_EQ(move_kind(m), KIND_PROMO_N);
}

TEST_F(TablebaseTest, MateAndStalemateGiveNoMove) {
  const char* fens[] = {
      "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",  // checkmated
      "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",  // stalemated
  };
  for (const char* fen : fens) {
    Position pos = position_from(fen);
    Move m = 77;
    EXPECT_TRUE(tb_root_move(pos, &m)) << fen;
    EXPECT_EQ(m, 0) << fen;
  }
}

// What a user types into a GUI's path field: blanks kept in a name made the tables vanish,
// and a folder named twice was counted twice.
TEST(TablebasePathList, BlanksEmptyEntriesAndRepeatsAreDropped) {
  const std::string sep(1, PATH_LIST_SEPARATOR);
  const struct {
    std::string typed, cleaned;
  } cases[] = {
      {"tables", "tables"},
      {"tables  \t", "tables"},
      {"  tables" + sep + " more tables " + sep + sep + "tables/", "tables" + sep + "more tables"},
      {"a" + sep + "b" + sep + "a" + sep + "b/", "a" + sep + "b"},
      {sep + "  " + sep, ""},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    char out[64];
    tb_clean_path_list(c.typed.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.cleaned) << c.typed;
  }
}

}  // namespace
