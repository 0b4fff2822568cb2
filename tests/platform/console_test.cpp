// The Windows engine at a console, typed into as a user types: key-down and key-up events.
// Wine offers a console only inside a terminal, so the test command runs these inside a
// terminal multiplexer; elsewhere, without a console, they are skipped.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

// Long enough for wine to start the engine on a loaded machine, far below the wait a
// blocked read would cause (for ever).
constexpr int CONSOLE_REPLY_MS = 30000;

class ConsoleInput : public testing::Test {
 protected:
  // The test command runs these inside a terminal and says so: there a missing console is
  // a failure, not a reason to skip.
  void SetUp() override {
    if (engine_start_at_console(engine_)) return;
    if (std::getenv("QUORVIK_CONSOLE_EXPECTED")) FAIL() << "no console inside the terminal";
    GTEST_SKIP() << "no console";
  }
  // Wine keeps the console read of an engine that has exited pending, and that read takes
  // the next line typed: an empty line is left for it, which a later engine ignores.
  void TearDown() override {
    engine_stop(engine_);
    console_type("\r");
  }

  void type(const std::string& keys) { ASSERT_TRUE(console_type(keys)); }

  // Lines up to the first that begins with prefix; none of them may begin with unwanted.
  void expect_line(const std::string& prefix, const char* unwanted = nullptr) {
    std::vector<std::string> seen;
    ASSERT_TRUE(engine_read_until(engine_, prefix, &seen, CONSOLE_REPLY_MS)) << "waiting for " << prefix;
    if (!unwanted) return;
    for (const std::string& l : seen) EXPECT_NE(l.rfind(unwanted, 0), 0u) << l;
  }

  EngineProcess engine_{-1, -1, -1, ""};
};

TEST_F(ConsoleInput, IsreadyStopAndQuitReachAnInfiniteSearch) {
  type("go infinite\r");
  expect_line("info depth 3 ");
  type("isready\r");
  expect_line("readyok", "bestmove");
  type("stop\r");
  expect_line("bestmove ");
  type("go infinite\r");
  expect_line("info depth 3 ");
  type("quit\r");
  expect_line("bestmove ");
  EXPECT_EQ(engine_wait_exit(engine_, CONSOLE_REPLY_MS), 0);
}

// The key-up of the Enter that ended the go line stays queued, and so do keys typed
// without Enter: neither may make the search wait for the rest of a line.
TEST_F(ConsoleInput, TimedSearchEndsOnItsOwnWithKeysPending) {
  type("go movetime 300\r");
  expect_line("bestmove ");
  type("go movetime 300\r");
  expect_line("info depth 2 ");
  type("isre");
  expect_line("bestmove ");
  type("ady\r");  // the line typed across the search is whole
  expect_line("readyok");
  type("quit\r");
  EXPECT_EQ(engine_wait_exit(engine_, CONSOLE_REPLY_MS), 0);
}

}  // namespace
#endif
