// The command table: exact and prefix matches in their fixed order, ucinewgame, stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ordering/history.h"
#include "search/limits.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/uci_test_support.h"

namespace {

// A blank before or after the word, or capitals, makes it another line, and an unmatched line
// prints nothing, not even an error.
TEST(Dispatcher, ExactWordsMustBeTheWholeLine) {
  init_engine_tables();
  static Position pos;
  set_fen(pos, START_FEN);
  EXPECT_EQ(run_line("isready", pos), "readyok\n");
  for (const char* ignored : {"uci ", " uci", "isready ", "UCI", "", "d ", "ponderhit", "debug on", "register later",
                              "quit", "eval ", "xyzzy"})
    EXPECT_EQ(run_line(ignored, pos), "") << '"' << ignored << '"';
  EXPECT_NE(run_line("uci", pos).find("uciok\n"), std::string::npos);
}

// A number below 1, or none, means depth 1 and so 20 moves. "perfttest 2" leaves "test 2" after
// the word, which does not begin with a number.
TEST(Dispatcher, PerftTakesItsDepthFromTheTextAfterTheWord) {
  init_engine_tables();
  static Position pos;
  set_fen(pos, START_FEN);
  const struct {
    const char* line;
    const char* total;
  } cases[] = {{"perft", "Total: 20\n"},     {"perft 2", "Total: 400\n"},    {"perft 0", "Total: 20\n"},
               {"perft -3", "Total: 20\n"},  {"perftx", "Total: 20\n"},      {"perfttest 2", "Total: 20\n"},
               {"perft   2", "Total: 400\n"}};
  for (auto& c : cases) {
    std::string out = run_line(c.line, pos);
    // Other output comes before the total, so only the tail is compared. A shorter output would
    // wrap the unsigned subtraction and make substr throw.
    ASSERT_GE(out.size(), std::strlen(c.total)) << c.line;
    EXPECT_EQ(out.substr(out.size() - std::strlen(c.total)), c.total) << c.line;
  }
}

TEST(Dispatcher, StopOutsideASearchOnlySetsTheFlag) {
  init_engine_tables();
  static Position pos;
  // The flag outlives this test in the shared search state: it is cleared first so that only the
  // command can set it, and again at the end for later tests.
  command_search().state.stop = false;
  EXPECT_EQ(run_line("stop", pos), "");
  EXPECT_TRUE(command_search().state.stop);
  command_search().state.stop = false;
}

TEST(Dispatcher, UcinewgameClearsTablesAndReturnsToTheStartPosition) {
  init_engine_tables();
  static Position pos, start;
  run_line("position startpos moves e2e4 e7e5 g1f3", pos);
  // Each table gets a mark that differs from its cleared state, so the checks below cannot pass on
  // tables that were empty anyway.
  tt_store(0xabcdefULL, 5, BOUND_EXACT, 3, 0, 0);
  tt.generation = 7;
  main_thread().history.main[0][12][28] = 500;
  main_thread().history.killers[3][0] = 77;
  EXPECT_EQ(run_line("ucinewgame", pos), "");
  set_fen(start, START_FEN);
  expect_same_position(pos, start);
  EXPECT_EQ(pos.history_len, 0);
  TTEntry e;
  EXPECT_FALSE(tt_probe(0xabcdefULL, 0, e));
  EXPECT_EQ(tt.generation, 0);
  EXPECT_EQ(main_thread().history.main[0][12][28], 0);
  EXPECT_EQ(main_thread().history.killers[3][0], 0);
}

TEST(Dispatcher, GoLineIsAnyLineBeginningWithGo) {
  init_engine_tables();
  static Position pos;
  set_fen(pos, START_FEN);
  // The depth is read even from "godepth 1", so each of these searches ends by itself.
  for (const char* line : {"go depth 1", "godepth 1", "gox depth 1"}) {
    std::string out = run_line(line, pos);
    EXPECT_NE(out.find("bestmove "), std::string::npos) << line;
  }
}

}  // namespace
