// Pondering as GUIs drive it: no bestmove while the GUI ponders, however the search ends;
// ponderhit hands over to the clock, stop and quit end it at once; the ponder move.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/protocol_fixture.h"
#include "uci/book_file.h"

namespace {

class Ponder : public Protocol {
 protected:
  // Lines up to readyok, which the engine answers while it ponders; none may be a bestmove.
  void expect_still_pondering() { expect_no_bestmove_yet(); }
};

// Whether the moves are legal one after the other from the FEN.
bool legal_after(const std::string& fen, std::vector<std::string> moves, const std::string& move) {
  static Position pos;
  pos = position_from(fen.c_str());
  moves.push_back(move);
  for (const std::string& text : moves) {
    MoveList legal;
    generate_legal_moves(pos, legal);
    Move found = MOVE_NONE;
    for (int i = 0; i < legal.count; i++)
      if (text == move_to_uci(legal.moves[i])) found = legal.moves[i];
    if (found == MOVE_NONE) return false;
    make_move(pos, found);
  }
  return true;
}

// Every way a search can end by itself: the depth limit, a proven mate, the tablebase
// root answer and the book. Each then waits, answering isready, until the GUI decides.
TEST_F(Ponder, NoBestmoveWhileTheGuiPondersHoweverTheSearchEnds) {
  const std::string book = testing::TempDir() + "quorvik ponder book.bin";
  ASSERT_TRUE(write_start_book(book));
  const struct {
    const char* position;
    const char* go;
    const char* last_output;  // the search's last line before it waits; null: none
    const char* end;          // what the GUI sends at last
  } cases[] = {
      {"position startpos moves e2e4", "go ponder depth 3 wtime 1000 btime 1000", "info depth 3 ", "ponderhit"},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go ponder mate 1", "info depth 2 ", "stop"},
      {"position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "go ponder wtime 9000 btime 9000", "info depth 1 ", "ponderhit"},
      {"position startpos", "go ponder wtime 9000 btime 9000", nullptr, "stop"},
  };
  start();
  send("setoption name SyzygyPath value " + shared_path("syzygy"));
  send("setoption name BookFile value " + book);
  send("setoption name OwnBook value true");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.go);
    send(c.position);
    send(c.go);
    if (c.last_output) {
      for (const std::string& l : until(c.last_output)) EXPECT_NE(l.rfind("bestmove", 0), 0u);
    }
    expect_still_pondering();
    send("perft 1");  // queued while the engine waits, executed after its bestmove
    expect_still_pondering();
    send(c.end);
    const std::vector<std::string> after = until("Total:");
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0].rfind("bestmove ", 0), 0u) << after[0];
  }
  std::remove(book.c_str());
  quit();
}

// A finished search that waits for the GUI blocks on its input instead of spinning.
TEST_F(Ponder, WaitingForTheGuiCostsNoProcessorTime) {
  start();
  send("go ponder depth 2");
  until("info depth 2 ");
  expect_still_pondering();
  // On many threads the helpers wind down after the last line, which under ThreadSanitizer
  // took over half a second of processor time; the wait that follows is what is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(SANITIZED_BUILD ? 1000 : 200));
  const int64_t before = engine_cpu_ms(engine_);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_LT(engine_cpu_ms(engine_) - before, 300) << "the waiting engine kept a processor busy";
  send("stop");
  until("bestmove ");
  quit();
}

// From the ponderhit on, the go's own clock limits end the search without a stop; limits
// that have already passed (a move time below the margin) end it at once.
TEST_F(Ponder, PonderhitHandsTheSearchToTheClock) {
  start();
  for (const char* go : {"go ponder wtime 2000 btime 2000", "go ponder movetime 5"}) {
    SCOPED_TRACE(go);
    send("position startpos moves e2e4");
    send(go);
    until("info depth 2 ");
    expect_still_pondering();
    send("ponderhit");
    EXPECT_TRUE(legal_after(START_FEN, {"e2e4"}, bestmove_text()));
  }
  quit();
}

TEST_F(Ponder, StopOrEndOfInputDuringPonderAnswersAtOnceAndQuitExits) {
  start();
  send("position startpos moves d2d4");
  send("go ponder wtime 60000 btime 60000");
  until("info depth 3 ");
  send("stop");
  EXPECT_TRUE(legal_after(START_FEN, {"d2d4"}, bestmove_text()));

  send("go ponder wtime 60000 btime 60000");
  until("info depth 3 ");
  send("quit");
  until("bestmove ");
  expect_clean_exit();

  engine_stop(engine_);
  start();
  send("go ponder depth 3");
  engine_close_input(engine_);  // no ponderhit or stop can come any more
  until("bestmove ");
  expect_clean_exit();
}

// With Ponder on, bestmove names the pv's second move; inside the tablebase, where the
// answer has a one-move pv, the tables' reply to it.
TEST_F(Ponder, BestmoveNamesTheMoveToPonderOn) {
  start();
  send("setoption name Ponder value true");
  send("position startpos moves e2e4 c7c5");
  send("go depth 6");
  const std::vector<std::string> lines = until("bestmove ");
  const std::vector<std::string> info = info_lines_of(lines);
  ASSERT_FALSE(info.empty());
  const std::string pv = info.back().substr(info.back().find(" pv ") + 4);
  const std::string best = pv.substr(0, pv.find(' '));
  const std::string second = pv.substr(best.size() + 1, pv.find(' ', best.size() + 1) - best.size() - 1);
  EXPECT_EQ(lines.back(), "bestmove " + best + " ponder " + second);

  const char* fen = "4k3/8/8/8/8/8/8/3QK3 w - - 0 1";
  send("setoption name SyzygyPath value " + shared_path("syzygy"));
  send(std::string("position fen ") + fen);
  send("go depth 4");
  const std::string answer = until("bestmove ").back();
  const size_t at = answer.find(" ponder ");
  ASSERT_NE(at, std::string::npos) << answer;
  const std::string move = answer.substr(9, at - 9), reply = answer.substr(at + 8);
  EXPECT_TRUE(legal_after(fen, {move}, reply)) << answer;
  quit();
}

}  // namespace
