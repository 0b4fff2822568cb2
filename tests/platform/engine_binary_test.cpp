// What the engine binary does that the system beneath could change: the bench signature,
// searches bounded by the clock, and the tablebase path list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class EngineBinary : public testing::Test {
 protected:
  void TearDown() override { engine_stop(engine_); }

  std::vector<std::string> until(const std::string& prefix) {
    std::vector<std::string> seen;
    EXPECT_TRUE(engine_read_until(engine_, prefix, &seen)) << "waiting for " << prefix;
    return seen;
  }

  // Sends go and returns the milliseconds until bestmove arrived, with the move.
  int64_t timed_go(const std::string& go, std::string& move) {
    const int64_t start = engine_clock_ms();
    engine_send(engine_, go);
    std::vector<std::string> lines = until("bestmove ");
    const int64_t elapsed = engine_clock_ms() - start;
    move = lines.empty() ? "" : lines.back().substr(9, lines.back().find(' ', 9) - 9);
    return elapsed;
  }

  EngineProcess engine_{-1, -1, -1, ""};
};

// Standard play is fixed: every build, on every system, searches this many nodes.
TEST_F(EngineBinary, BenchAtDepthTenSearchesTheSignatureNodeCount) {
  ASSERT_TRUE(engine_start(engine_, {"bench"}));
  EXPECT_EQ(until("Nodes").back(), "Nodes   : 356912");
  EXPECT_EQ(engine_wait_exit(engine_), 0);
}

// Room for the pipe and the scheduler of a loaded machine (wine's server is shared by
// every test running at the same time), not for a clock that stands still or runs slow.
// How closely a limit is kept is measured by the search benchmark.
constexpr int64_t SCHEDULING_SLACK_MS = 1000;

TEST_F(EngineBinary, ClockBoundSearchesKeepToTheirLimits) {
  if (SANITIZED_BUILD) GTEST_SKIP() << "the sanitizers slow the engine beyond any clock";
  ASSERT_TRUE(engine_start(engine_));
  engine_send(engine_, "isready");  // the clock starts once the engine is up
  until("readyok");
  std::string move;
  EXPECT_LE(timed_go("go movetime 100", move), 100 + SCHEDULING_SLACK_MS);
  // A game on a one-second clock, charged with the time each answer took, as a GUI does.
  int64_t clock[2] = {1000, 1000};
  std::string game = "position startpos moves";
  for (int ply = 0; ply < 10 && move != "0000"; ply++) {
    engine_send(engine_, game);
    auto sent = [&](int side) { return std::to_string(clock[side] > 1 ? clock[side] : 1); };
    clock[ply % 2] -= timed_go("go wtime " + sent(0) + " btime " + sent(1), move);
    ASSERT_GT(clock[ply % 2] + SCHEDULING_SLACK_MS, 0) << "lost on time at ply " << ply;
    game += " " + move;
  }
  engine_send(engine_, "quit");
  EXPECT_EQ(engine_wait_exit(engine_), 0);
}

#ifdef _WIN32
// Windows paths begin with a drive letter and its ':', so the list is ';'-separated.
TEST_F(EngineBinary, SyzygyPathListWithDriveLetters) {
  char tables[MAX_PATH];
  ASSERT_NE(GetFullPathNameA(shared_path("syzygy").c_str(), MAX_PATH, tables, nullptr), 0u);
  ASSERT_EQ(tables[1], ':') << tables;
  ASSERT_TRUE(engine_start(engine_));
  for (const std::string& list : {std::string("C:\\no-such-folder;") + tables, std::string(tables) + ";C:\\"}) {
    SCOPED_TRACE(list);
    engine_send(engine_, "setoption name SyzygyPath value " + list);
    engine_send(engine_, "position fen 8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
    engine_send(engine_, "go wtime 10000 btime 10000");
    std::vector<std::string> lines = until("bestmove ");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "info string Syzygy tables: 48 found in " + list + ", up to 5 pieces");
    EXPECT_EQ(lines[1], "info depth 1 seldepth 1 score cp 0 nodes 1 tbhits 1 pv b7b8n");
    EXPECT_EQ(lines[2], "bestmove b7b8n");
  }
  engine_send(engine_, "quit");
  EXPECT_EQ(engine_wait_exit(engine_), 0);
}
#endif

}  // namespace
