// The shared standard-input reader: line pieces, line ends, and the search-time poller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/limits.h"
#include "search/thread.h"
#include "uci/input.h"
#include "uci/stdin_pipe.h"

namespace {

class InputReader : public ::testing::Test {
 protected:
  void SetUp() override {
    pipe_ = stdin_pipe_open();
    ASSERT_GE(pipe_.writer, 0);
    search_.state.stop = false;
    input_search_answered();
  }
  void TearDown() override { stdin_pipe_restore(pipe_); }

  // Every line the loop would read from here to the end of input.
  std::vector<std::string> read_all(int line_size) {
    static char line[LONG_LINE_SIZE];
    std::vector<std::string> out;
    while (read_line(line, line_size)) out.push_back(line);
    return out;
  }

  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int k = 0; k < pending_lines.count; k++)
      out.push_back(pending_lines.lines[(pending_lines.head + k) % PENDING_CAPACITY]);
    return out;
  }

  StdinPipe pipe_;
  static SharedSearch search_;
};

SharedSearch InputReader::search_;

TEST_F(InputReader, StripsEveryTrailingCrAndLfAndKeepsInnerText) {
  stdin_pipe_write(pipe_, "uci\r\nisready\r\r\n go  \n\nlast");
  stdin_pipe_end(pipe_);
  EXPECT_EQ(read_all(LOOP_LINE_SIZE), (std::vector<std::string>{"uci", "isready", " go  ", "", "last"}));
}

TEST_F(InputReader, LongLinesArriveInPiecesOfTheLineSizeMinusOne) {
  std::string big(4095 + 4095 + 10, 'x');
  stdin_pipe_write(pipe_, big + "\nisready\n");
  stdin_pipe_end(pipe_);
  std::vector<std::string> lines = read_all(LOOP_LINE_SIZE);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 4095u);
  EXPECT_EQ(lines[1].size(), 4095u);
  EXPECT_EQ(lines[2].size(), 10u);
  EXPECT_EQ(lines[3], "isready");
}

TEST_F(InputReader, PositionLinesStayWholeUpToTheLongLineSize) {
  std::string moves;
  while (moves.size() < 20000) moves += " g1f3 g8f6 f3g1 f6g8";
  std::string line = "position startpos moves" + moves;
  stdin_pipe_write(pipe_, line + "\n");
  stdin_pipe_end(pipe_);
  std::vector<std::string> lines = read_all(LOOP_LINE_SIZE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], line);
}

TEST_F(InputReader, PositionLineBeyondTheLongLineSizeIsCutNotOverrun) {
  std::string line = "position startpos moves " + std::string(LONG_LINE_SIZE + 100, 'a');
  // More than a pipe holds: a file serves as standard input instead.
  ASSERT_TRUE(stdin_pipe_use_file(pipe_, line, testing::TempDir()));
  std::vector<std::string> lines = read_all(LOOP_LINE_SIZE);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(LONG_LINE_SIZE - 1));
  EXPECT_EQ(lines[0] + lines[1], line);
}

TEST_F(InputReader, IncompleteLineIsNotReportedUntilItsEndArrives) {
  static char line[LONG_LINE_SIZE];
  stdin_pipe_write(pipe_, "isre");
  input_fill(false);
  EXPECT_EQ(take_line(line, LOOP_LINE_SIZE), -1);
  stdin_pipe_write(pipe_, "ady\n");
  input_fill(false);
  ASSERT_EQ(take_line(line, LOOP_LINE_SIZE), 7);
  EXPECT_STREQ(line, "isready");
}

TEST_F(InputReader, PollerReturnsAtOnceWhenNothingWaits) {
  // The writer stays open: a blocking read here would hang the test.
  poll_input(search_);
  stdin_pipe_write(pipe_, "posi");
  poll_input(search_);
  EXPECT_EQ(pending_lines.count, 0);
  EXPECT_FALSE(search_.state.stop);
}

TEST_F(InputReader, PollerAnswersIsreadyStopsOnStopAndQueuesTheRest) {
  stdin_pipe_write(pipe_, "isready\nposition startpos\r\n\ngo depth 3\nstop\n");
  testing::internal::CaptureStdout();
  poll_input(search_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
  EXPECT_TRUE(search_.state.stop);
  EXPECT_EQ(queued(), (std::vector<std::string>{"position startpos", "go depth 3"}));
}

// After a ponder miss a GUI sends stop and isready, and takes the next bestmove after
// readyok as the answer to the new position: so after a stop nothing is answered before
// the stopped search's bestmove, isready included.
TEST_F(InputReader, LinesAfterAStopWaitForTheBestmove) {
  stdin_pipe_write(pipe_, "isready\nstop\nisready\nposition startpos\n");
  testing::internal::CaptureStdout();
  poll_input(search_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");  // the isready before the stop
  EXPECT_TRUE(search_.state.stop);
  EXPECT_EQ(queued(), (std::vector<std::string>{"isready", "position startpos"}));
  // Once bestmove is out, the next search answers isready at once again.
  input_search_answered();
  search_.state.stop = false;
  static char line[LONG_LINE_SIZE];
  while (pending_pop(line)) {
  }
  stdin_pipe_write(pipe_, "isready\n");
  testing::internal::CaptureStdout();
  poll_input(search_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
}

TEST_F(InputReader, PollerQueuesQuitAfterSettingTheStopFlag) {
  stdin_pipe_write(pipe_, "ucinewgame\nquit\n");
  poll_input(search_);
  EXPECT_TRUE(search_.state.stop);
  EXPECT_EQ(queued(), (std::vector<std::string>{"ucinewgame", "quit"}));
}

TEST_F(InputReader, SeventeenthLineWaitsInTheReaderAndOrderIsKept) {
  std::string text;
  for (int i = 0; i < 17; i++) text += "line" + std::to_string(i) + "\n";
  text += "stop\n";
  stdin_pipe_write(pipe_, text);
  poll_input(search_);
  ASSERT_EQ(pending_lines.count, PENDING_CAPACITY);
  // Seen behind the full queue, since only a stop ends some searches, yet left in its place.
  EXPECT_TRUE(search_.state.stop);
  search_.state.stop = false;
  static char line[LONG_LINE_SIZE];
  std::vector<std::string> order;
  while (pending_pop(line)) order.push_back(line);
  stdin_pipe_end(pipe_);
  for (std::string& rest : read_all(LOOP_LINE_SIZE)) order.push_back(rest);
  ASSERT_EQ(order.size(), 18u);
  for (int i = 0; i < 17; i++) EXPECT_EQ(order[i], "line" + std::to_string(i));
  EXPECT_EQ(order[17], "stop");
}

TEST_F(InputReader, PollerCutsOrdinaryLinesButQueuesPositionLinesWhole) {
  std::string position = "position startpos moves" + std::string(3000, ' ') + "e2e4";
  stdin_pipe_write(pipe_, std::string(1500, 'y') + "\n" + position + "\n");
  poll_input(search_);
  std::vector<std::string> q = queued();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].size(), 1023u);
  EXPECT_EQ(q[1].size(), 477u);
  EXPECT_EQ(q[2], position);
}

TEST_F(InputReader, PollerTakesAFinalLineWithoutLineEndAtEndOfInput) {
  stdin_pipe_write(pipe_, "go depth 1");
  stdin_pipe_end(pipe_);
  poll_input(search_);
  poll_input(search_);  // at end of input it must neither block nor queue again
  EXPECT_EQ(queued(), (std::vector<std::string>{"go depth 1"}));
}

TEST_F(InputReader, QueueWrapsAroundTheRing) {
  static char line[LONG_LINE_SIZE];
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 11; i++) ASSERT_TRUE(pending_push(std::to_string(round * 100 + i).c_str()));
    for (int i = 0; i < 11; i++) {
      ASSERT_TRUE(pending_pop(line));
      EXPECT_EQ(std::string(line), std::to_string(round * 100 + i));
    }
  }
  EXPECT_FALSE(pending_pop(line));
  for (int i = 0; i < PENDING_CAPACITY; i++) ASSERT_TRUE(pending_push("x"));
  EXPECT_FALSE(pending_push("overflow"));
}

}  // namespace
