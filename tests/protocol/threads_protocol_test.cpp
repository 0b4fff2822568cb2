// The engine on many threads, driven as a GUI drives it: legal moves within the clock,
// stop and quit that end every thread at once, and Threads changes between searches that
// leave a one-thread engine searching exactly as a fresh one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/protocol_fixture.h"

namespace {

class ThreadsProtocol : public Protocol {
 protected:
  // Plays the move on the test's own copy of the game; false when it is not legal there.
  bool play(Position& pos, const std::string& text) {
    MoveList legal;
    generate_legal_moves(pos, legal);
    for (int i = 0; i < legal.count; ++i)
      if (text == move_to_uci(legal.moves[i])) {
        make_move(pos, legal.moves[i]);
        return true;
      }
    return false;
  }

  static uint64_t last_nodes(const std::vector<std::string>& lines) {
    const std::vector<std::string> info = info_lines_of(lines);
    return info.empty() ? 0 : std::stoull(info_field(info.back(), "nodes"));
  }
};

// Each side's clock is kept by the test from the time it waits for every bestmove, as a
// GUI keeps it; the engine must never let it fall.
TEST_F(ThreadsProtocol, ManyThreadsPlayLegalMovesWithinTheirClocks) {
  start();
  send("setoption name Threads value 4");
  static Position pos;
  set_fen(pos, START_FEN);
  std::string game = "position startpos moves";
  int64_t clock[2] = {3000, 3000};
  const int64_t increment = 30;
  const int plies = SANITIZED_BUILD ? 6 : 24;
  for (int ply = 0; ply < plies; ++ply) {
    const int side = ply % 2;
    send(game);
    const int64_t sent = engine_clock_ms();
    send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
         std::to_string(increment) + " binc " + std::to_string(increment));
    const std::string move = bestmove_text();
    clock[side] -= engine_clock_ms() - sent;
    if (!SANITIZED_BUILD) {
      ASSERT_GT(clock[side], 0) << "lost on time at ply " << ply;
    }
    clock[side] += increment;
    if (move == "0000") break;
    ASSERT_TRUE(play(pos, move)) << game << " -> " << move;
    game += " " + move;
  }
  send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  send("go movetime 200");
  EXPECT_EQ(bestmove_text(), "a1a8");
  // The network's accumulators are each thread's own as well.
  send("setoption name Style value NNUE");
  send("go movetime 200");
  EXPECT_EQ(bestmove_text(), "a1a8");
  quit();
}

// Helpers do not read the input; the main thread stops them, and the answer must not
// wait for any of them.
TEST_F(ThreadsProtocol, StopAndQuitEndAnInfiniteSearchOnEightThreads) {
  start();
  send("setoption name Threads value 8");
  send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  send("go infinite");
  until("info depth 6 ");
  send("isready");
  for (const std::string& l : until("readyok")) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "ended before stop";
  const int64_t sent = engine_clock_ms();
  send("stop");
  const std::string best = bestmove_text();
  const int64_t waited = engine_clock_ms() - sent;
  static Position pos;
  set_fen(pos, START_FEN);
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6"}) ASSERT_TRUE(play(pos, m));
  EXPECT_TRUE(play(pos, best)) << best;
  if (!SANITIZED_BUILD) {
    EXPECT_LT(waited, 1000) << "bestmove " << waited << " ms after stop";
  }
  send("go infinite");
  until("info depth 4 ");
  send("quit");
  until("bestmove ");
  expect_clean_exit();
}

// After searches on several threads, one thread and ucinewgame search exactly as a fresh
// engine: no helper is left searching or writing the table, and bench runs on one thread
// whatever the option says.
TEST_F(ThreadsProtocol, ThreadsChangeBetweenSearchesAndOneThreadSearchesAsAFreshEngine) {
  const std::string position = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const std::string go = SANITIZED_BUILD ? "go depth 5" : "go depth 8";
  const std::string bench = SANITIZED_BUILD ? "bench 4" : "bench 8";
  start();
  send("setoption name Threads value 1");
  send(position);
  send(go);
  const uint64_t fresh = last_nodes(until("bestmove "));
  ASSERT_GT(fresh, 0u);
  send(bench);
  const std::string fresh_bench = until("Nodes   :").back();

  for (const char* threads : {"6", "2", "5"}) {
    SCOPED_TRACE(threads);
    send(std::string("setoption name Threads value ") + threads);
    send(position);
    send("go movetime 150");
    until("bestmove ");
  }
  send(bench);
  EXPECT_EQ(until("Nodes   :").back(), fresh_bench);
  send("setoption name Threads value 1");
  send("ucinewgame");
  send(position);
  send(go);
  EXPECT_EQ(last_nodes(until("bestmove ")), fresh);
  quit();
}

// A GUI may offer many more threads than the machine has. The main thread must still keep
// the clock, however many helpers share the processors with it.
TEST_F(ThreadsProtocol, FarMoreThreadsThanProcessorsStillKeepTheClock) {
  start();
  send(std::string("setoption name Threads value ") + (SANITIZED_BUILD ? "64" : "1024"));
  send("isready");
  until("readyok");
  for (int round = 0; round < 2; ++round)
    for (const char* go : {"go movetime 200", "go wtime 500 btime 500"}) {
      SCOPED_TRACE(go);
      send("position startpos");
      const int64_t sent = engine_clock_ms();
      send(go);
      until("bestmove ");
      // 1024 threads all searching answered after 3 to 8 s, on a busy machine more; the
      // bound leaves room for a machine that runs other tests meanwhile. Under qemu-user
      // and wine the 60 threads the search takes answered a 200 ms move time after 0.3 to
      // 6 s on an idle machine, while the native build stays within 0.6 s.
      if (!SANITIZED_BUILD && !EMULATED_BUILD) {
        EXPECT_LT(engine_clock_ms() - sent, 2000);
      }
    }
  quit();
}

}  // namespace
