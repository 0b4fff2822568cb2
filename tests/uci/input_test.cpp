// The shared standard-input reader: whole and refused lines, line ends, the search-time
// poller and its queue under a flood.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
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
  std::vector<std::string> read_all() {
    static char line[LINE_SIZE];
    std::vector<std::string> out;
    while (read_line(line)) out.push_back(line);
    return out;
  }

  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int k = 0; k < pending_lines.count; k++) out.push_back(pending_lines.bytes + pending_lines.start[k]);
    return out;
  }

  StdinPipe pipe_;
  static SharedSearch search_;
};

SharedSearch InputReader::search_;

TEST_F(InputReader, StripsEveryTrailingCrAndLfAndKeepsInnerText) {
  stdin_pipe_write(pipe_, "uci\r\nisready\r\r\n go  \n\nlast");
  stdin_pipe_end(pipe_);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"uci", "isready", " go  ", "", "last"}));
}

// A line cut into pieces would run its tail as a command of its own ('x' * 4095 + "quit"
// once ended the engine); a line is taken whole, or refused whole.
TEST_F(InputReader, LinesAreTakenWholeOrRefusedWhole) {
  std::string game = "position startpos moves";
  while (game.size() < 100000) game += " g1f3 g8f6 f3g1 f6g8";  // past 17,700 plies' worth
  const std::string too_long = std::string(LINE_SIZE + 100, 'x') + "quit";
  const std::string just_fits(LINE_SIZE - 1, 'y');
  const std::string text = std::string(4095, 'x') + "quit\n" + game + "\n" + too_long + "\r\nisready\n" + just_fits +
                           "\n" + too_long;  // the last line has no line end
  // More than a pipe holds: a file serves as standard input instead.
  ASSERT_TRUE(stdin_pipe_use_file(pipe_, text, testing::TempDir()));
  testing::internal::CaptureStdout();
  const std::vector<std::string> lines = read_all();
  const std::string said = testing::internal::GetCapturedStdout();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(4095, 'x') + "quit");
  EXPECT_EQ(lines[1], game);
  EXPECT_EQ(lines[2], "isready");
  EXPECT_EQ(lines[3], just_fits);
  const std::string refusal = "info string line of " + std::to_string(too_long.size() + 1) + " bytes refused";
  EXPECT_EQ(said.find(refusal), 0u) << said;  // with its CR
  EXPECT_NE(said.find("info string line of " + std::to_string(too_long.size()) + " bytes refused", 1), std::string::npos)
      << said;
}

TEST_F(InputReader, IncompleteLineIsNotReportedUntilItsEndArrives) {
  static char line[LINE_SIZE];
  stdin_pipe_write(pipe_, "isre");
  input_fill(false);
  EXPECT_EQ(take_line(line), -1);
  stdin_pipe_write(pipe_, "ady\n");
  input_fill(false);
  ASSERT_EQ(take_line(line), 7);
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
  static char line[LINE_SIZE];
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
  // Seen behind the full queue, since only a stop ends some searches; the lines around it
  // stay in their place, the stop itself is spent.
  EXPECT_TRUE(search_.state.stop);
  search_.state.stop = false;
  static char line[LINE_SIZE];
  std::vector<std::string> order;
  while (pending_pop(line)) order.push_back(line);
  stdin_pipe_end(pipe_);
  for (std::string& rest : read_all())
    if (!rest.empty()) order.push_back(rest);
  ASSERT_EQ(order.size(), 17u);
  for (int i = 0; i < 17; i++) EXPECT_EQ(order[i], "line" + std::to_string(i));
}

TEST_F(InputReader, PollerQueuesLongLinesWhole) {
  std::string position = "position startpos moves" + std::string(3000, ' ') + "e2e4";
  stdin_pipe_write(pipe_, std::string(1500, 'y') + "\n" + position + "\n");
  poll_input(search_);
  EXPECT_EQ(queued(), (std::vector<std::string>{std::string(1500, 'y'), position}));
}

// During `go infinite` a GUI under load, or a user's paste, may send far more than the
// queue and the reader hold; the stop behind it must still end the search, and quit and
// the isready after the stop must still reach the loop.
TEST_F(InputReader, FloodLosesNoControlLine) {
  std::string text;
  for (int i = 0; i < PENDING_CAPACITY; i++) text += "setoption name l" + std::to_string(i) + "\n";
  for (int i = 0; i < INPUT_BUFFER_SIZE / 2 + 1000; i++) text += "d\n";  // more than the reader holds
  text += "isready\nstop\nisready\nquit\n";
  ASSERT_TRUE(stdin_pipe_use_file(pipe_, text, testing::TempDir()));
  testing::internal::CaptureStdout();
  // Polls as a search does, now and then: on Windows a reader thread hands the input over
  // chunk by chunk, so the whole flood is not waiting at the first poll.
  for (int poll = 0; poll < 5000 && !search_.state.stop; poll++) {
    poll_input(search_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(search_.state.stop);
  EXPECT_NE(said.find("readyok\n"), std::string::npos) << "the isready before the stop is answered";
  EXPECT_NE(said.find("info string input queue full"), std::string::npos);
  // What the loop then reads: the queued lines, then the rest of the input.
  std::vector<std::string> order;
  static char line[LINE_SIZE];
  while (pending_pop(line)) order.push_back(line);
  for (std::string& rest : read_all())
    if (!rest.empty() && rest != "d") order.push_back(rest);
  ASSERT_EQ(order.size(), PENDING_CAPACITY + 2u);
  for (int i = 0; i < PENDING_CAPACITY; i++) EXPECT_EQ(order[i], "setoption name l" + std::to_string(i));
  EXPECT_EQ(order[PENDING_CAPACITY], "isready");
  EXPECT_EQ(order[PENDING_CAPACITY + 1], "quit");
}

TEST_F(InputReader, PollerTakesAFinalLineWithoutLineEndAtEndOfInput) {
  stdin_pipe_write(pipe_, "go depth 1");
  stdin_pipe_end(pipe_);
  poll_input(search_);
  poll_input(search_);  // at end of input it must neither block nor queue again
  EXPECT_EQ(queued(), (std::vector<std::string>{"go depth 1"}));
}

TEST_F(InputReader, QueueKeepsOrderAndSlotsForTheControls) {
  static char line[LINE_SIZE];
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 11; i++) ASSERT_TRUE(pending_push(std::to_string(round * 100 + i).c_str()));
    for (int i = 0; i < 11; i++) {
      ASSERT_TRUE(pending_pop(line));
      EXPECT_EQ(std::string(line), std::to_string(round * 100 + i));
    }
  }
  EXPECT_FALSE(pending_pop(line));
  for (int i = 0; i < PENDING_CAPACITY; i++) ASSERT_TRUE(pending_push("x"));
  EXPECT_FALSE(pending_has_room());
  EXPECT_FALSE(pending_push("overflow"));
  EXPECT_TRUE(pending_push_control("isready"));
  EXPECT_TRUE(pending_push_control("quit"));
  std::vector<std::string> q = queued();
  ASSERT_EQ(q.size(), PENDING_CAPACITY + 2u);
  EXPECT_EQ(q[PENDING_CAPACITY], "isready");
  EXPECT_EQ(q[PENDING_CAPACITY + 1], "quit");
  // Two long lines fill the bytes before the slots do.
  input_queue_reset();
  const std::string long_line(LINE_SIZE - 1, 'p');
  ASSERT_TRUE(pending_push(long_line.c_str()));
  EXPECT_TRUE(pending_has_room());
  ASSERT_TRUE(pending_push(long_line.c_str()));
  EXPECT_FALSE(pending_push("x"));
  ASSERT_TRUE(pending_pop(line));
  EXPECT_EQ(std::string(line), long_line);
}

}  // namespace
