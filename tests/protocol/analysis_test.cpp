// What analysis GUIs rely on, through the binary: tablebase roots searched until stop with
// their lines and verdicts, no mate printed that the line does not show, the order of
// bestmove and readyok after a stop, sorted MultiPV lines, win/draw/loss chances,
// hashfull and currmove, and go perft.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"

namespace {

class Analysis : public Protocol {
 protected:
  void with_tables() {
    send("setoption name SyzygyPath value " + shared_path("syzygy"));
    until("info string Syzygy tables");
  }

  // The score of an info line, as "cp N" or "mate N".
  static std::string score_of(const std::string& info) {
    const std::string kind = info_field(info, "score");
    return kind + " " + info_field(info, kind);
  }

  static std::vector<std::string> pv_of(const std::string& info) {
    std::vector<std::string> moves;
    std::istringstream in(info.substr(info.find(" pv ") + 4));
    for (std::string m; in >> m;) moves.push_back(m);
    return moves;
  }

  // A mate score claims a line of exactly that many plies ending in mate; the search only
  // prints one when its pv is that line (an engine's own tables can hold longer mates,
  // but a table root never reports them).
  static void expect_mates_shown(const std::vector<std::string>& info) {
    for (const std::string& l : info) {
      if (info_field(l, "score") != "mate") continue;
      const int n = std::stoi(info_field(l, "mate"));
      EXPECT_EQ(static_cast<int>(pv_of(l).size()), n > 0 ? 2 * n - 1 : -2 * n) << l;
    }
  }
};

// XBoard and Scid froze at depth 1: the table answer came at once and alone.
TEST_F(Analysis, ATableRootIsSearchedUntilStopWithEveryLineItsVerdict) {
  start();
  with_tables();
  send("setoption name MultiPV value 3");
  send("position fen 8/8/8/4k3/8/8/1R6/K7 w - - 0 1");
  send("go infinite");
  std::vector<std::string> seen = until("info depth 4 seldepth");
  for (const std::string& l : expect_no_bestmove_yet()) seen.push_back(l);
  send("stop");
  const std::vector<std::string> rest = until("bestmove ");
  for (const std::string& l : rest) seen.push_back(l);
  const std::vector<std::string> info = info_lines_of(seen);
  ASSERT_GE(info.size(), 9u);
  for (const std::string& l : info) {
    EXPECT_NE(info_field(l, "tbhits"), "") << l;
    EXPECT_NE(info_field(l, "multipv"), "") << l;
    if (info_field(l, "score") == "cp") {
      EXPECT_EQ(score_of(l), "cp 20000") << l;  // KRvK: every line keeps the win
    }
  }
  expect_mates_shown(info);
  // bestmove is the first line of the last complete block.
  std::string first;
  for (const std::string& l : info)
    if (info_field(l, "multipv") == "1") first = pv_of(l)[0];
  EXPECT_EQ(rest.back(), "bestmove " + first);

  // go mate too searches, for a mate the tables cannot give.
  send("setoption name MultiPV value 1");
  send("go mate 5");
  until("info depth 3 ");
  expect_no_bestmove_yet();
  send("stop");
  until("bestmove ");
  quit();
}

TEST_F(Analysis, AMateTheSearchSeesIsReportedAsMateInATableRoot) {
  start();
  with_tables();
  send("position fen k7/8/1K6/8/8/8/8/6Q1 w - - 0 1");
  send("go infinite");
  const std::string line = until("info depth 5 ").back();
  EXPECT_EQ(score_of(line), "mate 1") << line;
  EXPECT_EQ(pv_of(line), std::vector<std::string>{"g1g8"}) << line;
  send("stop");
  EXPECT_EQ(until("bestmove ").back(), "bestmove g1g8");
  quit();
}

// A won table ending searched with a restricted root reported mate 45 with a line that did
// not mate, and the next search read it back from the hash table at depth 1.
// python-chess analyses to a fixed depth (Limit(depth=20)), other GUIs to a node count or
// a time: each searches a table root as go infinite does, within its limit; only clocked
// play takes the tables' move at once.
TEST_F(Analysis, AFixedDepthNodeCountOrMoveTimeSearchesATableRoot) {
  start();
  with_tables();
  send("position fen 8/8/8/4k3/8/8/1R6/K7 w - - 0 1");
  for (const char* go : {"go depth 8", "go nodes 30000", "go movetime 300"}) {
    send(go);
    const std::vector<std::string> info = info_lines_of(until("bestmove "));
    ASSERT_FALSE(info.empty()) << go;
    EXPECT_GE(std::stoi(info_field(info.back(), "depth")), 4) << go;
    // The table's win, or a mate once the line shows one.
    const std::string score = score_of(info.back());
    EXPECT_TRUE(score == "cp 20000" || (score.rfind("mate ", 0) == 0 && std::stoi(score.substr(5)) > 0))
        << go << ": " << info.back();
  }
  send("go depth 8");
  EXPECT_EQ(info_field(info_lines_of(until("bestmove ")).back(), "depth"), "8");
  send("go wtime 10000 btime 10000");
  const std::vector<std::string> clocked = info_lines_of(until("bestmove "));
  ASSERT_EQ(clocked.size(), 1u);
  EXPECT_EQ(info_field(clocked[0], "tbhits"), "1");
  quit();
}

TEST_F(Analysis, NoMateIsReportedThatItsLineDoesNotShow) {
  start();
  with_tables();
  send("position fen 8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
  send(std::string("go depth ") + (SANITIZED_BUILD ? "14" : "23") + " searchmoves a1a2");
  std::vector<std::string> info = info_lines_of(until("bestmove "));
  send("go depth 3 searchmoves a1a2 a1a3");
  for (const std::string& l : info_lines_of(until("bestmove "))) info.push_back(l);
  for (const std::string& l : info) {
    if (info_field(l, "score") == "cp") {
      EXPECT_EQ(score_of(l), "cp 20000") << l;
    }
  }
  expect_mates_shown(info);
  quit();
}

// One capture from a won table (bxc3 leaves KQP v K) the score no longer jumps between the
// evaluation and the table's verdict from one depth to the next.
TEST_F(Analysis, ScoresOneCaptureFromTheTablesShowTheVerdictAtEveryDepth) {
  start();
  with_tables();
  send("position fen 8/8/8/3k4/8/2r5/1P6/KQ6 w - - 0 1");
  send("go depth 12");
  const std::vector<std::string> info = info_lines_of(until("bestmove "));
  ASSERT_EQ(info.size(), 12u);
  for (size_t i = 2; i < info.size(); ++i) {
    const std::string kind = info_field(info[i], "score");
    if (kind == "cp") {
      EXPECT_GE(std::stoi(info_field(info[i], "cp")), 19000) << info[i];
    }
    EXPECT_NE(info_field(info[i], "tbhits"), "0") << info[i];
  }
  quit();
}

// Scid sends stop and isready after a ponder miss and takes the bestmove after readyok as
// the answer to the new position: readyok must come after the stopped search's bestmove.
// Without a stop, isready is still answered during the search.
TEST_F(Analysis, ReadyokAfterAStopFollowsTheStoppedSearchsBestmove) {
  start();
  for (int round = 0; round < 3; ++round) {
    send("position startpos");
    send("go infinite");
    next_line();
    expect_no_bestmove_yet();
    engine_write(engine_, "stop\nisready\n");
    EXPECT_EQ(until("bestmove ").size() > 0, true);
    EXPECT_EQ(next_line(), "readyok");
  }
  // A ponder miss: stop, the new position and its go, all before the old bestmove.
  send("setoption name Ponder value true");
  send("position startpos moves e2e4 e7e5");
  send("go ponder wtime 60000 btime 60000");
  next_line();
  engine_write(engine_, "stop\nisready\nposition startpos moves e2e4 c7c5\ngo depth 2\n");
  until("bestmove ");
  EXPECT_EQ(next_line(), "readyok");
  const std::vector<std::string> fresh = until("bestmove ");
  EXPECT_EQ(info_lines_of(fresh).size(), 2u);
  quit();
}

TEST_F(Analysis, MultiPvLinesAreSortedAndBestmoveIsTheFirst) {
  start();
  send("setoption name MultiPV value 4");
  for (const char* fen : {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
                          "6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - - 0 1", "8/8/8/3k4/8/2r5/1P6/KQ6 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    send("setoption name Clear Hash");
    send(std::string("position fen ") + fen);
    send("go depth 7");
    const std::vector<std::string> lines = until("bestmove ");
    const std::vector<std::string> info = info_lines_of(lines);
    ASSERT_EQ(info.size(), 28u);
    // A mate for the side to move outranks every centipawn score, a shorter one more.
    auto rank = [](const std::string& l) {
      const std::string kind = info_field(l, "score");
      const int v = std::stoi(info_field(l, kind));
      return kind == "cp" ? v : (v > 0 ? 1000000 - v : -1000000 - v);
    };
    for (size_t i = 0; i + 1 < info.size(); ++i) {
      if (info_field(info[i], "depth") != info_field(info[i + 1], "depth")) continue;
      EXPECT_GE(rank(info[i]), rank(info[i + 1])) << info[i] << "\n" << info[i + 1];
    }
    EXPECT_EQ(info_field(info[24], "multipv"), "1");
    EXPECT_EQ(lines.back(), "bestmove " + pv_of(info[24])[0]);
  }
  quit();
}

TEST_F(Analysis, WinDrawLossChancesWhenAskedFor) {
  start();
  send("position startpos");
  send("go depth 2");
  for (const std::string& l : info_lines_of(until("bestmove "))) EXPECT_EQ(l.find(" wdl "), std::string::npos) << l;
  send("setoption name UCI_ShowWDL value true");
  send("go depth 3");
  for (const std::string& l : info_lines_of(until("bestmove "))) {
    std::istringstream in(l.substr(l.find(" wdl ") + 5));
    int w = -1, d = -1, loss = -1;
    in >> w >> d >> loss;
    EXPECT_TRUE(w >= 0 && d >= 0 && loss >= 0 && w + d + loss == 1000) << l;
  }
  // Decided positions: a mate, a stalemate, material that cannot mate (without tables,
  // which would give the verdict themselves), a table verdict.
  const struct {
    const char* fen;
    const char* wdl;
    bool tables;
  } decided[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "1000 0 0", false},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "0 1000 0", false},
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", "0 1000 0", false},
      {"8/8/4k3/8/8/3KN3/8/8 b - - 0 1", "0 1000 0", false},
      {"8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1", "0 1000 0", true},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "0 0 1000", true},
  };
  for (const auto& c : decided) {
    if (c.tables) with_tables();
    send(std::string("position fen ") + c.fen);
    send("go depth 4");
    const std::string last = info_lines_of(until("bestmove ")).back() + " ";
    EXPECT_NE(last.find(std::string(" wdl ") + c.wdl + " "), std::string::npos) << c.fen << ": " << last;
  }
  quit();
}

// Every finished line tells how full the hash table is; once a search has run for a second
// it also names the root move it is on.
TEST_F(Analysis, HashfullInEveryLineAndCurrmoveAfterASecond) {
  start();
  send("position startpos");
  send("go infinite");
  std::vector<std::string> seen;
  for (std::string l; seen.empty() || seen.back().find(" currmove ") == std::string::npos;) {
    ASSERT_TRUE(engine_read_line(engine_, l));
    seen.push_back(l);
  }
  send("stop");
  for (const std::string& l : until("bestmove ")) seen.push_back(l);
  int currmove = 0;
  for (const std::string& l : seen) {
    if (l.find(" currmove ") != std::string::npos) {
      ++currmove;
      EXPECT_NE(info_field(l, "currmovenumber"), "") << l;
    } else if (l.rfind("info depth ", 0) == 0) {
      EXPECT_NE(info_field(l, "hashfull"), "") << l;
    }
  }
  EXPECT_GT(currmove, 0);
  quit();
}

// Move-generator debugging tools send perft as a go parameter.
TEST_F(Analysis, GoPerftCountsAsPerftDoes) {
  start();
  send("position startpos moves e2e4");
  send("go perft 3");
  const std::vector<std::string> divide = until("Total:");
  send("perft 3");
  EXPECT_EQ(until("Total:"), divide);
  EXPECT_EQ(divide.back(), "Total: 13160");
  quit();
}

}  // namespace
