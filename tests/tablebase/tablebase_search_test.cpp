// The tables inside a search: the root answer without searching, and the WDL probe at
// non-PV nodes of alpha-beta.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "search/search_fixture.h"
#include "tablebase/tablebase.h"

namespace {

class TablebaseSearchTest : public SearchTest {
 protected:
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
  for (const auto& c : cases) {
    static Position pos;
    pos = position_from(c.fen);
    Move expected = 0;
    ASSERT_TRUE(tb_root_move(pos, &expected)) << c.fen;
    std::string m = move_to_uci(expected);
    EXPECT_EQ(search_output(pos, depth_limit(20)), std::string("info depth 1 seldepth 1 score ") + c.score +
                                                       " nodes 1 tbhits 1 pv " + m + "\nbestmove " + m + "\n")
        << c.fen;
  }
}

TEST_F(TablebaseSearchTest, MatedOrStalematedRootSearchesToNoMove) {
  for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    Position pos = position_from(fen);
    EXPECT_EQ(search_output(pos, depth_limit(5)), "bestmove 0000\n") << fen;
  }
}

TEST_F(TablebaseSearchTest, RootWithCastlingRightsOrTooManyPiecesIsSearched) {
  for (const char* fen : {"r3k3/8/8/8/8/8/8/4K2Q w q - 0 1", "8/8/8/3k3n/8/6r1/2K1Q3/R7 w - - 0 1"}) {
    Position pos = position_from(fen);
    std::vector<std::string> lines = lines_of(search_output(pos, depth_limit(3)));
    ASSERT_EQ(lines.size(), 4u) << fen;  // one info line per depth, then bestmove
    EXPECT_EQ(lines[0].find("tbhits"), std::string::npos) << fen;
    EXPECT_EQ(lines[0].rfind("info depth 1 ", 0), 0u) << fen;
    EXPECT_EQ(lines[3].rfind("bestmove ", 0), 0u) << fen;
  }
}

// A null-window node is decided by the table when the proven value lies outside the
// window; a PV node, a position with a running fifty-move count and a position with
// castling rights are searched instead (none of them can capture, so no child of theirs
// is probed either).
TEST_F(TablebaseSearchTest, NonPvNodesTakeTheTableValue) {
  struct Case {
    const char* fen;
    int alpha;
    int pv_node;
    int expect;  // SCORE_NONE: anything but a table value
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 100, 0, SCORE_TB_WIN},
      {"8/8/8/4k3/8/8/8/4K2Q b - - 0 1", -101, 0, -SCORE_TB_WIN},
      {"8/8/8/4k3/8/8/8/4K2N w - - 0 1", 100, 0, 0},
      {"8/8/8/4k3/8/8/8/4K2Q w - - 1 1", 100, 0, SCORE_NONE},
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 100, 1, SCORE_NONE},
      {"4k2r/8/8/8/8/8/8/4K1Q1 w k - 0 1", 100, 0, SCORE_NONE},
  };
  int depth = SANITIZED_BUILD ? 2 : 4;
  for (const Case& c : cases) {
    static Position pos;
    pos = position_from(c.fen);
    tt_clear();
    thread().nodes = 0;
    int score = alpha_beta(on(pos), frame_at(0), depth, c.alpha, c.alpha + 1, c.pv_node, 0);
    if (c.expect == SCORE_NONE) {
      EXPECT_NE(score, SCORE_TB_WIN) << c.fen;
      EXPECT_NE(score, -SCORE_TB_WIN) << c.fen;
    } else {
      EXPECT_EQ(score, c.expect) << c.fen;
      EXPECT_EQ(nodes(), 2u) << c.fen;  // the node itself and its probe
    }
  }
}

}  // namespace
