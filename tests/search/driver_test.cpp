// The search driver: info lines and mate formatting, aspiration windows, MultiPV, roots
// without moves or repeating the game, node limits, stop, and the benchmark's signature.
#include "search/driver.h"
#include "search/report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <regex>

#include "search/search_fixture.h"
#include "tablebase/tablebase.h"
#include "tools/bench.h"

namespace {

class Driver : public SearchTest {
 protected:
  // The lines of finished iterations; a slow machine's currmove lines left out.
  static std::vector<std::string> info_lines(const std::string& out) {
    std::vector<std::string> r;
    for (const std::string& l : lines_of(out))
      if (l.rfind("info ", 0) == 0 && l.find(" currmove ") == std::string::npos) r.push_back(l);
    return r;
  }
  static std::string last_line(const std::string& out) { return lines_of(out).back(); }
  static std::string pv_first_move(const std::string& info) {
    size_t p = info.find(" pv ");
    if (p == std::string::npos) return "";
    return info.substr(p + 4, info.find(' ', p + 4) - (p + 4));
  }
};

TEST_F(Driver, InfoLineScoreFormats) {
  const struct {
    int score;
    const char* text;
  } cases[] = {
      {SCORE_MATE - 1, " score mate 1 "},
      {SCORE_MATE - 3, " score mate 2 "},
      {2 - SCORE_MATE, " score mate -1 "},
      {-SCORE_MATE, " score mate 0 "},
      {SCORE_MATE_MIN, " score mate 64 "},  // the deepest real mate
      {-SCORE_MATE_MIN, " score mate -64 "},
      // Tablebase verdicts prove no mate: decisive centipawns, less for each ply to the table.
      {SCORE_TB_WIN, " score cp 20000 "},
      {-SCORE_TB_WIN, " score cp -20000 "},
      {SCORE_TB_WIN - 7, " score cp 19993 "},
      {7 - SCORE_TB_WIN, " score cp -19993 "},
      {SCORE_MATE_MIN - 1, " score cp 20000 "},
      {SCORE_MATE_BOUND, " score cp 19129 "},
      {25, " score cp 25 "},
      {-29999, " score cp -29999 "},
  };
  Position pos = position_from(START_FEN);
  const Move pv[] = {find_move(pos, "e2e4"), find_move(pos, "g1f3")};
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    print_info(shared(), pos, 7, 0, c.score, pv, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
  }
  thread().seldepth = 9;
  thread().nodes = 1234;
  testing::internal::CaptureStdout();
  print_info(shared(), pos, 7, 0, 25, pv, 2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(
      out, std::regex("info depth 7 seldepth 9 score cp 25 nodes 1234 nps [0-9]+ time [0-9]+ hashfull [0-9]+ pv e2e4 g1f3\n")))
      << out;
  multi_pv = 3;
  testing::internal::CaptureStdout();
  print_info(shared(), pos, 7, 1, 25, pv, 1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("info depth 7 seldepth 9 multipv 2 score cp 25 ", 0), 0u) << out;
}

TEST_F(Driver, AspirationWindowWidensTheFailedSide) {
  const PinnedParams pinned({{&SearchParams::aspiration_delta, 25}});
  AspirationWindow w = aspiration_window(40);
  EXPECT_EQ(w.alpha, 15);
  EXPECT_EQ(w.beta, 65);
  ASSERT_TRUE(widen_window(w, 10));
  EXPECT_EQ(w.alpha, -10);
  EXPECT_EQ(w.beta, 65);
  ASSERT_TRUE(widen_window(w, -10));
  EXPECT_EQ(w.alpha, -60);
  EXPECT_EQ(w.beta, 65);
  ASSERT_TRUE(widen_window(w, 70));
  EXPECT_EQ(w.beta, 165);
  EXPECT_FALSE(widen_window(w, 0));

  // Near mate scores the bound opens to the full range.
  w = aspiration_window(31880);
  ASSERT_TRUE(widen_window(w, 31905));
  EXPECT_EQ(w.beta, SCORE_INFINITE);
  w = aspiration_window(-31880);
  ASSERT_TRUE(widen_window(w, -31905));
  EXPECT_EQ(w.alpha, -SCORE_INFINITE);
}

TEST_F(Driver, DepthOnePrintsOneLineThenBestmove) {
  Position pos = position_from(START_FEN);
  const std::string out = search_output(pos, depth_limit(1));
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].rfind("info depth 1 seldepth ", 0), 0u);
  EXPECT_EQ(lines[1], "bestmove " + pv_first_move(lines[0]));
}

// The interface learns from the score line why there is no move.
TEST_F(Driver, NoLegalMoveReportsTheResultAndAnswersNullMove) {
  Position stalemate = position_from("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(search_output(stalemate, depth_limit(5)), "info depth 0 score cp 0\nbestmove 0000\n");
  Position mated = position_from("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  EXPECT_EQ(search_output(mated, depth_limit(5)), "info depth 0 score mate 0\nbestmove 0000\n");
}

// A quiet search (the data generator's) prints nothing at all: no currmove report however
// long it runs, no result line for a root without moves.
TEST_F(Driver, AQuietSearchPrintsNothing) {
  SearchLimits limits = {};
  limits.quiet = 1;
  Position mated = position_from("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  EXPECT_EQ(search_output(mated, limits), "");
  Position pos = position_from(START_FEN);
  limits.movetime = static_cast<int32_t>(CURRMOVE_AFTER_MS) + 300;
  EXPECT_EQ(search_output(pos, limits), "");
  EXPECT_NE(result().best_move, MOVE_NONE);
}

TEST_F(Driver, MateIsReportedAndPlayed) {
  Position pos = position_from("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  const std::string out = search_output(pos, depth_limit(6));
  const std::vector<std::string> info = info_lines(out);
  ASSERT_EQ(info.size(), 6u);
  EXPECT_NE(info.back().find(" score mate 1 "), std::string::npos) << info.back();
  EXPECT_EQ(last_line(out), "bestmove a1a8");
}

// With a clock, a mate in one ends the search as soon as it is proven, since nothing can
// beat it; given an hour, the deepening stops at the depth that first shows it.
TEST_F(Driver, ClockedSearchStopsAtAMateInOne) {
  Position pos = position_from("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  SearchLimits limits = {};
  limits.wtime = limits.btime = 3600000;
  const std::string out = search_output(pos, limits);
  const std::vector<std::string> info = info_lines(out);
  ASSERT_LE(info.size(), 2u) << out;
  EXPECT_NE(info.back().find(" score mate 1 "), std::string::npos) << info.back();
  EXPECT_EQ(last_line(out), "bestmove a1a8");
}

// The two moves of "bestmove ... ponder ..." are two texts, not one buffer printed twice.
TEST_F(Driver, PonderReplyIsTheSecondMoveOfTheLine) {
  Position pos = position_from(START_FEN);
  RootLine line = {};
  line.first_move = find_move(pos, "e2e4");
  line.pv[0] = line.first_move;
  line.pv[1] = encode_move(52, 36, KIND_DOUBLE_PUSH);  // e7e5
  line.pv_length = 2;
  ponder_enabled = true;
  testing::internal::CaptureStdout();
  answer_bestmove(shared(), pos, line.first_move, &line);
  const std::string out = testing::internal::GetCapturedStdout();
  ponder_enabled = false;
  EXPECT_EQ(out, "bestmove e2e4 ponder e7e5\n");
}

TEST_F(Driver, MultiPvWithFewerMovesThanLines) {
  multi_pv = 3;
  Position pos = position_from("7k/8/8/8/8/8/2q1P3/K7 w - - 0 1");  // only e2e3 and e2e4
  const std::string out = search_output(pos, depth_limit(4));
  const std::vector<std::string> info = info_lines(out);
  ASSERT_EQ(info.size(), 8u) << out;
  for (size_t i = 0; i < info.size(); ++i) {
    const std::string tag = " multipv " + std::to_string(i % 2 + 1) + " ";
    EXPECT_NE(info[i].find(tag), std::string::npos) << info[i];
  }
  EXPECT_NE(pv_first_move(info[6]), pv_first_move(info[7]));
}

TEST_F(Driver, MultiPvLinesAreDistinctAndBestFirst) {
  multi_pv = 3;
  Position pos = position_from(START_FEN);
  const std::string out = search_output(pos, depth_limit(5));
  const std::vector<std::string> info = info_lines(out);
  ASSERT_EQ(info.size(), 15u);
  const std::string a = pv_first_move(info[12]), b = pv_first_move(info[13]), c = pv_first_move(info[14]);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
  EXPECT_EQ(last_line(out), "bestmove " + a);
  // Nodes and selective depth only grow within one search.
  uint64_t last_nodes = 0;
  for (const std::string& l : info) {
    const uint64_t n = std::strtoull(l.substr(l.find(" nodes ") + 7).c_str(), nullptr, 10);
    EXPECT_GE(n, last_nodes);
    last_nodes = n;
  }
}

// The root is exempt from the repetition and fifty-move returns: the GUI still gets a pv.
TEST_F(Driver, RootThatRepeatsTheGameIsSearched) {
  Position pos = position_from(START_FEN);
  play(pos, {"g1f3", "g8f6", "f3g1", "f6g8"});
  std::string out = search_output(pos, depth_limit(4));
  std::vector<std::string> info = info_lines(out);
  ASSERT_EQ(info.size(), 4u) << out;
  EXPECT_FALSE(pv_first_move(info.back()).empty());
  EXPECT_EQ(last_line(out), "bestmove " + pv_first_move(info.back()));

  Position fifty = position_from("4k3/8/8/8/8/8/4P3/4K3 w - - 120 90");
  out = search_output(fifty, depth_limit(3));
  EXPECT_EQ(info_lines(out).size(), 3u) << out;
}

TEST_F(Driver, OneLegalMoveIsStillSearchedToTheLimit) {
  Position pos = position_from("k7/8/8/8/8/8/1r6/K7 w - - 0 1");  // only Kxb2
  const std::string out = search_output(pos, depth_limit(4));
  EXPECT_EQ(info_lines(out).size(), 4u);
  EXPECT_EQ(last_line(out), "bestmove a1b2");
}

TEST_F(Driver, NodeLimitEndsTheSearchWithAFinishedIteration) {
  Position pos = position_from(START_FEN);
  SearchLimits limits = {};
  limits.nodes = 20000;
  const std::string out = search_output(pos, limits);
  EXPECT_GE(result().nodes, 20000u);
  EXPECT_LT(result().nodes, 21000u);  // at most one quiescence subtree past the limit
  const std::vector<std::string> info = info_lines(out);
  ASSERT_FALSE(info.empty());
  EXPECT_LT(info.size(), 30u);
  EXPECT_EQ(last_line(out), "bestmove " + pv_first_move(info.back()));

  // The first iteration always completes.
  limits.nodes = 1;
  const std::string tiny = search_output(pos, limits);
  EXPECT_EQ(info_lines(tiny).size(), 1u);
  EXPECT_EQ(last_line(tiny), "bestmove " + pv_first_move(info_lines(tiny)[0]));
}

// The clock and the input are looked at every POLL_INTERVAL nodes of the main thread from
// the second iteration on, whichever node procedure the count falls in (most nodes are
// quiescence nodes), and once more after every iteration.
TEST_F(Driver, ClockAndInputAreLookedAtEveryPollInterval) {
  static int polls;
  polls = 0;
  shared().input.poll = [](SharedSearch&) { ++polls; };
  Position pos = position_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const std::string out = search_output(pos, depth_limit(SANITIZED_BUILD ? 9 : 12));
  const std::vector<std::string> info = info_lines(out);
  ASSERT_GE(info.size(), 2u);
  const size_t at = info[0].find(" nodes ") + 7;
  const uint64_t first = std::stoull(info[0].substr(at, info[0].find(' ', at) - at));
  const uint64_t total = result().nodes;
  ASSERT_GT(total, 20 * POLL_INTERVAL);
  EXPECT_GE(static_cast<uint64_t>(polls), (total - first) / POLL_INTERVAL - 1) << total << " nodes";
  EXPECT_LE(static_cast<uint64_t>(polls), total / POLL_INTERVAL + info.size());
}

TEST_F(Driver, StopWaitingInTheInputEndsAnInfiniteSearch) {
  Position pos = position_from(START_FEN);
  quiet_stdin_.send("stop\n");
  SearchLimits limits = {};
  limits.infinite = 1;
  const std::string out = search_output(pos, limits);
  const std::vector<std::string> info = info_lines(out);
  ASSERT_EQ(info.size(), 1u) << out;  // polled after depth 1
  EXPECT_EQ(last_line(out), "bestmove " + pv_first_move(info[0]));
}

TEST_F(Driver, SearchLeavesThePositionUnchanged) {
  Position pos = position_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const Position before = pos;
  search_output(pos, depth_limit(6));
  // The history entries past history_len are scratch space for the search's own moves.
  EXPECT_EQ(std::memcmp(&pos, &before, offsetof(Position, history)), 0);
}

TEST_F(Driver, NoIterationGoesPastTheLastDepth) {
  Position pos = position_from("8/8/8/4k3/8/8/8/4K3 w - - 0 1");  // bare kings: every depth is cheap
  const std::vector<std::string> info = info_lines(search_output(pos, depth_limit(1000)));
  ASSERT_EQ(info.size(), 127u);
  EXPECT_EQ(info.back().rfind("info depth 127 ", 0), 0u);
}

class DriverTablebase : public Driver {
 protected:
  void SetUp() override {
    Driver::SetUp();
    tb_configure(shared_path("syzygy").c_str());
  }
  void TearDown() override {
    tb_configure(shared_path("no-such-directory").c_str());
    Driver::TearDown();
  }
};

TEST_F(DriverTablebase, RootInTheTablesIsAnsweredWithoutSearch) {
  ASSERT_GE(tb_piece_limit, 3);
  Position pos = position_from("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  SearchLimits clocked = {};
  clocked.wtime = clocked.btime = 60000;
  const std::string out = search_output(pos, clocked);
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].rfind("info depth 1 seldepth 1 score cp 20000 nodes 1 tbhits 1 pv ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "bestmove " + pv_first_move(lines[0]));

  // With castling rights the tables are not asked; a mated root inside the limit has no
  // table move and no search move.
  Position castling = position_from("4k3/8/8/8/8/8/8/3QK2R w K - 0 1");
  EXPECT_GT(info_lines(search_output(castling, depth_limit(3))).size(), 1u);
  Position mated = position_from("4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(search_output(mated, depth_limit(3)), "info depth 0 score mate 0\nbestmove 0000\n");
}

std::string nodes_line(const std::string& out) {
  for (const std::string& l : SearchTest::lines_of(out))
    if (l.rfind("Nodes   : ", 0) == 0) return l;
  return "";
}

TEST_F(Driver, BenchIsDeterministic) {
  const int depth = SANITIZED_BUILD ? 3 : 5;
  testing::internal::CaptureStdout();
  run_bench(depth);
  const std::string first = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  run_bench(depth);
  const std::string second = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(nodes_line(first).empty()) << first;
  EXPECT_EQ(nodes_line(first), nodes_line(second));
  // The silent count is the data generator's signature of the search: the printed one.
  EXPECT_EQ(nodes_line(first), "Nodes   : " + std::to_string(bench_nodes(depth)));
  int bestmoves = 0;
  for (const std::string& l : lines_of(first)) bestmoves += l.rfind("bestmove ", 0) == 0;
  EXPECT_EQ(bestmoves, 5);
  EXPECT_NE(first.find("\n=== Bench ===\nDepth   : " + std::to_string(depth) + "\n"), std::string::npos);
}

}  // namespace
