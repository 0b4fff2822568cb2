// What a careless user, a damaged download or a GUI under load sends: lines past every
// buffer, floods during a search, FENs that describe no board. The engine answers each
// with an info string where it refuses something, and keeps answering.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"
#include "test_support.h"
#include "uci/input.h"

namespace {

bool has_bestmove(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind("bestmove", 0) == 0) return true;
  return false;
}

// A piece of a long line once ran as a command of its own: 4095 bytes of junk then "quit"
// ended the engine, then "go depth 3" started a search; during a search at 1023 bytes.
TEST_F(Protocol, LongLinesRunAsOneCommandOrAreRefusedWhole) {
  start();
  send(std::string(4095, 'x') + "quit");
  send(std::string(4095, 'x') + "go depth 3");
  send(std::string(LINE_SIZE + 10, 'x') + "go depth 3");
  send("isready");
  std::vector<std::string> lines = until("readyok");
  EXPECT_FALSE(has_bestmove(lines));
  ASSERT_EQ(info_lines_of(lines).size(), 1u);
  EXPECT_EQ(lines.front().rfind("info string line of " + std::to_string(LINE_SIZE + 20) + " bytes refused", 0), 0u)
      << lines.front();
  send("go infinite");
  until("info depth");
  send(std::string(1023, 'x') + "quit");
  send(std::string(1023, 'x') + "stop");
  send(std::string(LINE_SIZE + 10, 'x') + "stop");
  lines = expect_no_bestmove_yet();
  send("stop");
  until("bestmove ");
  quit();
}

// 16 lines fill the queue of a search, then more than the reader holds: the stop behind
// them must still end the search, and the isready and quit after it must be answered.
TEST_F(Protocol, FloodDuringASearchLosesNoStopIsreadyOrQuit) {
  start();
  send("go infinite");
  until("info depth");
  std::string flood;
  for (int i = 0; i < 16; i++) flood += "setoption name Junk" + std::to_string(i) + " value 1\n";
  while (flood.size() < 3 * static_cast<size_t>(INPUT_BUFFER_SIZE) / 2) flood += "xyzzy\n";
  engine_write(engine_, flood + "stop\nisready\n");
  std::vector<std::string> lines = until("bestmove ");
  bool told = false;
  for (const std::string& l : lines) told = told || l.rfind("info string input queue full", 0) == 0;
  EXPECT_TRUE(told);
  until("readyok");
  quit();
}

// A refused FEN once left a half-built board, which the next go searched without a word.
TEST_F(Protocol, RefusedFenKeepsThePreviousPositionAndSaysWhy) {
  start();
  send("position startpos moves e2e4");
  send("d");
  const std::string before = until("50-move:").back();
  const struct {
    const char* fen;
    const char* reason;
  } refused[] = {
      {"rnbqkxnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "no piece letter"},
      {"rnbqkbnr/pppppppp1/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "more than 8 squares"},
      {"rnbqkbnP/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "first or last rank"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP b KQkq - 0 1", "fewer than 8 ranks"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq z9 0 1", "en-passant"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.fen);
    send(std::string("position fen ") + c.fen + " moves e7e5");
    const std::string said = next_line();
    EXPECT_EQ(said.rfind("info string FEN refused", 0), 0u) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    send("d");
    EXPECT_EQ(until("50-move:").back(), before);
  }
  quit();
}

// A perft of no end once ignored stop and quit.
TEST_F(Protocol, PerftOfNoEndStopsOnStopAndQuit) {
  start();
  send("go perft 99999999999");
  send("stop");
  std::vector<std::string> lines = until("info string perft stopped");
  for (const std::string& l : lines) EXPECT_NE(l.rfind("Total:", 0), 0u) << "no total of a tree counted in part";
  send("perft 2");
  EXPECT_EQ(until("Total:").back(), "Total: 400");
  send("perft 99999999");
  send("quit");
  until("info string perft stopped");
  expect_clean_exit();
}

#ifndef _WIN32
// A FIFO blocked the engine for ever on opening, deaf to quit and the end of input, and
// /dev/stdin swallowed the interface's later commands: only regular files are read.
TEST_F(Protocol, FilesThatAreNoRegularFilesAreRefused) {
  const std::string fifo = testing::TempDir() + "quorvik-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  start();
  for (const std::string& path : {fifo, std::string("/dev/stdin"), testing::TempDir()}) {
    SCOPED_TRACE(path);
    send("setoption name EvalFile value " + path);
    const std::string said = next_line();
    EXPECT_EQ(said, "info string EvalFile " + path + " refused: the file is no regular file; the network in use stays <embedded>");
    send("setoption name BookFile value " + path);
    send("isready");
    std::vector<std::string> lines = until("readyok");
    EXPECT_EQ(lines.front().rfind("info string", 0), 0u) << lines.front();
  }
  quit();
  unlink(fifo.c_str());
}
#endif

}  // namespace
