// The root tablebase answer reports the table's verdict on the scale of the search's own
// tablebase scores, so that GUIs and tournament managers see a won ending as won.
#include <gtest/gtest.h>

#include <string>

#include "protocol/protocol_fixture.h"

namespace {

TEST_F(Protocol, RootTablebaseLineCarriesTheVerdict) {
  const struct {
    const char* fen;
    const char* score;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "cp 20000"},   // win
      {"4k3/8/8/8/8/8/8/3QK3 w - - 95 1", "cp 1"},      // won, but not within the fifty moves
      {"8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1", "cp 0"},     // only b8=N draws
      {"4k3/8/8/8/8/8/8/3QK3 b - - 95 1", "cp -1"},     // lost, but saved by the fifty moves
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "cp -20000"},  // loss
  };
  start();
  send("setoption name SyzygyPath value " + shared_path("syzygy"));
  until("info string Syzygy tables");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    send(std::string("position fen ") + c.fen);
    send("go wtime 10000 btime 10000");
    const std::string info = next_line();
    const std::string move = info.substr(info.rfind(' ') + 1);
    EXPECT_EQ(info, std::string("info depth 1 seldepth 1 score ") + c.score + " nodes 1 tbhits 1 pv " + move);
    EXPECT_EQ(next_line(), "bestmove " + move);
  }
  // Without the fifty-move rule a spoilt win is a win and a saved loss a loss.
  send("setoption name Syzygy50MoveRule value false");
  for (const auto& c : {cases[1], cases[3]}) {
    SCOPED_TRACE(c.fen);
    send(std::string("position fen ") + c.fen);
    send("go wtime 10000 btime 10000");
    const std::string info = next_line();
    EXPECT_EQ(info_field(info, "cp"), c.score == std::string("cp 1") ? "20000" : "-20000") << info;
    until("bestmove ");
  }
  quit();
}

}  // namespace
