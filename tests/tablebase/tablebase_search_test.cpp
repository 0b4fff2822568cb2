// The tables inside a search: the root answer without searching, and the WDL probe at
// the nodes of alpha-beta.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "search/search_fixture.h"
#include "tablebase/tablebase.h"

namespace {

class TablebaseSearchTest : public SearchTest {
 protected:
  Position pos_;
  static void SetUpTestSuite() { tb_configure(shared_path("syzygy").c_str()); }
  static void TearDownTestSuite() {
    tb_configure(shared_path("no-such-directory-" + std::to_string(getpid())).c_str());
  }
};

TEST_F(TablebaseSearchTest, RootInsideTheTablesAnswersWithoutSearching) {
  const struct {
    const char* fen;
    const char* score;  // the table's verdict
  } cases[] = {
      {"8/8/8/3k4/8/6r1/2K1Q3/R7 w - - 0 1", "cp 20000"},  // KQRvKR
      {"8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1", "cp 0"},        // only b8=N draws
      {"8/8/8/8/Pp6/8/8/K3k3 b - a3 0 1", "cp 0"},         // only bxa3 draws
      // The fifty-move count does not keep the tables from answering at the root.
      {"8/8/8/4k3/8/8/8/4K2Q w - - 60 80", "cp 20000"},
  };
  SearchLimits clocked = {};
  clocked.wtime = clocked.btime = 60000;
  for (const auto& c : cases) {
    static Position pos;
    pos = position_from(c.fen);
    Move expected = 0;
    ASSERT_TRUE(tb_root_move(pos, &expected)) << c.fen;
    std::string m = move_to_uci(expected);
    EXPECT_EQ(search_output(pos, clocked), std::string("info depth 1 seldepth 1 score ") + c.score +
                                                       " nodes 1 tbhits 1 pv " + m + "\nbestmove " + m + "\n")
        << c.fen;
  }
}

TEST_F(TablebaseSearchTest, MatedOrStalematedRootSearchesToNoMove) {
  const struct {
    const char* fen;
    const char* score;
  } cases[] = {{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate 0"}, {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"}};
  for (const auto& c : cases) {
    Position pos = position_from(c.fen);
    EXPECT_EQ(search_output(pos, depth_limit(5)), std::string("info depth 0 score ") + c.score + "\nbestmove 0000\n")
        << c.fen;
  }
}

TEST_F(TablebaseSearchTest, RootWithCastlingRightsOrTooManyPiecesIsSearched) {
  for (const char* fen : {"r3k3/8/8/8/8/8/8/4K2Q w q - 0 1", "8/8/8/3k3n/8/6r1/2K1Q3/R7 w - - 0 1"}) {
    Position pos = position_from(fen);
    std::vector<std::string> lines = lines_of(search_output(pos, depth_limit(3)));
    ASSERT_EQ(lines.size(), 4u) << fen;  // one info line per depth, then bestmove
    EXPECT_EQ(lines[0].rfind("info depth 1 ", 0), 0u) << fen;
    EXPECT_EQ(lines[3].rfind("bestmove ", 0), 0u) << fen;
  }
}

// A node the tables hold takes their value when it settles the window: at once after a
// capture or pawn move, and with a running fifty-move count only when the count cannot
// matter (a draw stays a draw) or the rule is off. A PV node that the value does not
// settle is searched, and returns at least the proven win. Castling rights rule out tables.
TEST_F(TablebaseSearchTest, NodesTakeTheTableValue) {
  struct Case {
    const char* fen;
    int alpha;
    int pv_node;
    bool rule50;
    int expect;  // SCORE_NONE: anything but a table value
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 100, 0, true, SCORE_TB_WIN - 1},
      {"8/8/8/4k3/8/8/8/4K2Q b - - 0 1", -101, 0, true, 1 - SCORE_TB_WIN},
      {"8/8/8/4k3/8/8/8/4K1NN w - - 0 1", 100, 0, true, 0},
      {"8/8/8/4k3/8/8/8/4K1NN w - - 30 1", 100, 0, true, 0},
      {"8/8/8/4k3/8/8/8/4K2Q w - - 1 1", 100, 0, true, SCORE_NONE},
      {"8/8/8/4k3/8/8/8/4K2Q w - - 1 1", 100, 0, false, SCORE_TB_WIN - 1},
      {"4k2r/8/8/8/8/8/8/4K1Q1 w k - 0 1", 100, 0, true, SCORE_NONE},
  };
  int depth = SANITIZED_BUILD ? 2 : 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    static Position pos;
    pos = position_from(c.fen);
    tb_rule50 = c.rule50;
    tt_clear();
    thread().nodes = 0;
    // One ply below a root: the root itself is ranked by the driver, never probed.
    int score = alpha_beta(shared(), on(pos), frame_at(1), depth, c.alpha, c.alpha + 1, c.pv_node, 1);
    if (c.expect == SCORE_NONE) {
      EXPECT_NE(score, SCORE_TB_WIN - 1);
      EXPECT_NE(score, 1 - SCORE_TB_WIN);
    } else {
      EXPECT_EQ(score, c.expect) << c.fen;
      EXPECT_EQ(nodes(), 2u) << c.fen;  // the node itself and its probe
    }
  }
  tb_rule50 = true;
  // SyzygyProbeDepth: no probe where less depth remains.
  tb_probe_depth = depth + 1;
  pos_ = position_from(cases[0].fen);
  tt_clear();
  EXPECT_NE(alpha_beta(shared(), on(pos_), frame_at(1), depth, 100, 101, 0, 1), SCORE_TB_WIN - 1);
  tb_probe_depth = depth;
  tt_clear();
  EXPECT_EQ(alpha_beta(shared(), on(pos_), frame_at(1), depth, 100, 101, 0, 1), SCORE_TB_WIN - 1);
  tb_probe_depth = 1;
  // A PV node whose window the win does not settle searches on, but never below the win.
  pos_ = position_from("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  tt_clear();
  const int score = alpha_beta(shared(), on(pos_), frame_at(1), depth, -SCORE_INFINITE, SCORE_INFINITE, 1, 1);
  EXPECT_GE(score, SCORE_TB_WIN - 1);
  EXPECT_GT(frame_at(1)->pv_length, 0);
}

}  // namespace
