// Strength levels through the binary: the limit off leaves the benchmark as it was, no
// level loses on time, and ponder, searchmoves, go mate and the tablebases still behave.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/protocol_fixture.h"

namespace {

class Levels : public Protocol {
 protected:
  void set_level(int elo) {
    send("setoption name UCI_LimitStrength value true");
    send("setoption name UCI_Elo value " + std::to_string(elo));
  }
};

TEST_F(Levels, TheLimitOffLeavesTheBenchmarkAsItWas) {
  start();
  set_level(1000);
  send("setoption name UCI_LimitStrength value false");
  send("bench 10");
  const std::vector<std::string> lines = until("Nodes ");
  EXPECT_EQ(lines.back(), "Nodes   : 356912");
  quit();
}

// The engine plays both sides of a fast game at each level; every answer must come while
// the mover's clock still runs. The clock is real time as the interface measures it, pipes
// included, so a loaded machine only makes the test stricter.
TEST_F(Levels, NoLevelOverrunsTheClock) {
  start();
  for (int elo : {1000, 1500, 1900}) {
    SCOPED_TRACE(elo);
    set_level(elo);
    send("ucinewgame");
    static Position pos;
    pos = position_from(START_FEN);
    std::string moves;
    int64_t clock[2] = {3000, 3000};
    const int64_t inc = 30;
    for (int ply = 0; ply < 30; ++ply) {
      send("position startpos" + (moves.empty() ? "" : " moves" + moves));
      const auto t0 = std::chrono::steady_clock::now();
      send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
           std::to_string(inc) + " binc " + std::to_string(inc));
      const std::string best = bestmove_text();
      const int64_t used =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      const int side = pos.side;
      ASSERT_LT(used, clock[side]) << "ply " << ply << ": flag fell";
      clock[side] += inc - used;
      MoveList legal;
      generate_legal_moves(pos, legal);
      if (legal.count == 0) break;  // the game is over
      Move played = MOVE_NONE;
      for (int i = 0; i < legal.count; ++i)
        if (best == move_to_uci(legal.moves[i])) played = legal.moves[i];
      ASSERT_NE(played, MOVE_NONE) << "ply " << ply << ": " << best;
      make_move(pos, played);
      moves += " " + best;
    }
  }
  quit();
}

TEST_F(Levels, PonderSearchmovesAndMateWorkAtALevel) {
  start();
  set_level(1000);
  // No bestmove while the interface ponders, although the level's search ends at once.
  send("position startpos moves e2e4");
  send("go ponder wtime 10000 btime 10000");
  send("isready");
  for (const std::string& l : until("readyok")) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "bestmove while pondering";
  send("ponderhit");
  EXPECT_FALSE(bestmove_text().empty());

  send("position startpos");
  send("go wtime 10000 btime 10000 searchmoves a2a3 h2h3");
  const std::string restricted = bestmove_text();
  EXPECT_TRUE(restricted == "a2a3" || restricted == "h2h3") << restricted;

  // A mate search is an analysis: the level's three plies could not see this mate in 3.
  send("position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1");
  send("go mate 3");
  const std::vector<std::string> info = info_lines_of(until("bestmove "));
  ASSERT_FALSE(info.empty());
  // On many threads a deeper helper may prove the shorter mate in 2 first.
  const size_t at = info.back().find(" score mate ");
  ASSERT_NE(at, std::string::npos) << info.back();
  const int moves = std::atoi(info.back().c_str() + at + 12);
  EXPECT_TRUE(moves >= 1 && moves <= 3) << info.back();
  quit();
}

// A level plays the tables' endings by its own search, not by the tables' perfect move.
TEST_F(Levels, ALevelSearchesInsideTheTables) {
  start();
  send("setoption name SyzygyPath value " + shared_path("syzygy"));
  until("info string Syzygy tables");
  set_level(1000);
  send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  send("go wtime 10000 btime 10000");
  const std::vector<std::string> lines = until("bestmove ");
  for (const std::string& l : lines) EXPECT_EQ(l.find(" nodes 1 tbhits 1 pv "), std::string::npos) << l;
  EXPECT_GE(info_lines_of(lines).size(), 2u);
  quit();
}

}  // namespace
