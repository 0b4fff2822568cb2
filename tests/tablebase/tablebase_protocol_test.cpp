// SyzygyPath and go through the engine binary, as a GUI sets them.
#include <gtest/gtest.h>

#include <string>

#include "protocol/engine_process.h"
#include "test_support.h"

namespace {

class TablebaseProtocol : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_start(e_)); }
  void TearDown() override { engine_stop(e_); }

  std::string next_line() {
    std::string line;
    EXPECT_TRUE(engine_read_line(e_, line)) << "no line from the engine";
    return line;
  }
  void quit() {
    engine_send(e_, "quit");
    EXPECT_EQ(engine_wait_exit(e_), 0);
  }

  EngineProcess e_{-1, -1, -1, ""};
};

TEST_F(TablebaseProtocol, GoInsideTheTablesPlaysTheTableMove) {
  engine_send(e_, "setoption name SyzygyPath value " + shared_path("syzygy"));
  engine_send(e_, "position fen 8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
  engine_send(e_, "go wtime 10000 btime 10000");
  EXPECT_EQ(next_line(), "info depth 1 seldepth 1 score cp 0 nodes 1 tbhits 1 pv b7b8n");
  EXPECT_EQ(next_line(), "bestmove b7b8n");
  engine_send(e_, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  engine_send(e_, "go depth 3");
  EXPECT_EQ(next_line(), "bestmove 0000");
  quit();
}

TEST_F(TablebaseProtocol, WithoutTablesTheSameRootIsSearched) {
  for (const std::string& setting : {std::string(), "setoption name SyzygyPath value " + testing::TempDir()}) {
    if (!setting.empty()) engine_send(e_, setting);
    engine_send(e_, "position fen 8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
    engine_send(e_, "go depth 2");
    std::string first = next_line();
    EXPECT_EQ(first.rfind("info depth 1 ", 0), 0u) << setting << ": " << first;
    EXPECT_EQ(first.find("tbhits"), std::string::npos) << setting << ": " << first;
    EXPECT_TRUE(engine_read_until(e_, "bestmove "));
  }
  quit();
}

}  // namespace
