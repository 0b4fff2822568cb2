// go searchmoves and go mate through the binary: the root restricted to the listed legal
// moves (MultiPV, book and tablebase answer included), and mate searches that end as soon
// as a mate in N is proven, and otherwise only by another limit or a stop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"
#include "uci/book_file.h"

namespace {

std::string pv_first_move(const std::string& info) { return info_field(info, "pv"); }

class GoLimits : public Protocol {
 protected:
  // The first move of every pv and the bestmove of one search.
  std::set<std::string> moves_played(const std::string& go, std::string* best = nullptr) {
    send(go);
    const std::vector<std::string> lines = until("bestmove ");
    std::set<std::string> firsts;
    for (const std::string& l : info_lines_of(lines)) firsts.insert(pv_first_move(l));
    const std::string b = lines.back().substr(9);
    firsts.insert(b);
    if (best) *best = b;
    return firsts;
  }
};

TEST_F(GoLimits, SearchmovesRestrictTheRootToTheListedLegalMoves) {
  start();
  const struct {
    const char* go;
    std::set<std::string> allowed;
  } cases[] = {
      {"go depth 5 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
      {"go searchmoves e2e5 xyzzy g1f3 e7e5 depth 4", {"g1f3"}},  // unknown and illegal ones skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.go);
    std::set<std::string> played = moves_played(c.go);
    for (const std::string& m : played) EXPECT_EQ(c.allowed.count(m), 1u) << m;
  }

  // MultiPV counts only the allowed moves: two of them give two lines per depth.
  send("setoption name MultiPV value 3");
  send("go depth 3 searchmoves a2a3 h2h3");
  const std::vector<std::string> info = info_lines_of(until("bestmove "));
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info_field(info[4], "multipv"), "1");
  EXPECT_EQ(info_field(info[5], "multipv"), "2");
  EXPECT_EQ((std::set<std::string>{pv_first_move(info[4]), pv_first_move(info[5])}),
            (std::set<std::string>{"a2a3", "h2h3"}));
  send("setoption name MultiPV value 1");

  // No legal move left in the list: the whole root, exactly as a go without it (compared
  // by the node counts, which only one thread repeats).
  const std::string depth = SANITIZED_BUILD ? "4" : "7";
  send("setoption name Threads value 1");
  send("setoption name Clear Hash");
  send("go depth " + depth);
  const std::vector<std::string> plain = until("bestmove ");
  send("setoption name Clear Hash");
  send("go depth " + depth + " searchmoves e2e5 e7e5");
  EXPECT_EQ(info_field(info_lines_of(until("bestmove ")).back(), "nodes"), info_field(info_lines_of(plain).back(), "nodes"));
  quit();
}

// The book and the tablebase answer only for a root that is not restricted.
TEST_F(GoLimits, SearchmovesBypassTheBookAndAForeignTablebaseMove) {
  const std::string book = testing::TempDir() + "quorvik searchmoves book.bin";
  ASSERT_TRUE(write_start_book(book));
  start();
  send("setoption name BookFile value " + book);
  until("info string book ");
  send("go depth 2 searchmoves d2d4");
  EXPECT_EQ(next_line().rfind("info depth 1 ", 0), 0u);
  EXPECT_EQ(until("bestmove ").back(), "bestmove d2d4");
  send("go depth 2 searchmoves e2e5");  // no legal move listed: the whole root, still no book
  EXPECT_EQ(next_line().rfind("info depth 1 ", 0), 0u);
  until("bestmove ");
  std::remove(book.c_str());

  send("setoption name SyzygyPath value " + shared_path("syzygy"));
  until("info string Syzygy tables");
  send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  send("go wtime 10000 btime 10000");
  const std::string table_move = pv_first_move(next_line());
  until("bestmove ");
  const std::string other = table_move == "d1d8" ? "d1a4" : "d1d8";
  send("go depth 3 searchmoves " + other);
  const std::vector<std::string> lines = until("bestmove ");
  EXPECT_EQ(lines.back(), "bestmove " + other);
  EXPECT_EQ(info_lines_of(lines).size(), 3u);
  send("go wtime 10000 btime 10000 searchmoves " + table_move + " " + other);
  EXPECT_EQ(info_field(next_line(), "tbhits"), "1");
  EXPECT_EQ(next_line(), "bestmove " + table_move);
  quit();
}

TEST_F(GoLimits, MateSearchEndsOnAProvenMateOrAnotherLimit) {
  const struct {
    const char* position;
    const char* go;
    const char* score;  // of the last info line; null: a centipawn score
    const char* best;  // null: any
  } cases[] = {
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1", "mate 1", "a1a8"},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 3", "mate 1", "a1a8"},
      {"position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go mate 3", "mate 3", "b1a1"},
      // At depth 2N + 1 the pruning still hides this mate; deeper iterations prove it.
      {"position fen r1q3nr/p1ppB2k/7p/8/2PP1p2/1P3p2/R4P1P/1N1K1Q1R w - - 1 19", "go mate 3", "mate 3", "h1g1"},
      // Another limit given with it ends the search first.
      {"position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go mate 3 depth 2", nullptr, nullptr},
  };
  start();
  // The iterations are counted as one thread makes them: with helpers the table may hold
  // a mate before the main thread's own search proves it, even a shorter one.
  send("setoption name Threads value 1");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " / " + c.go);
    send("setoption name Clear Hash");  // a mate the last search proved would end this one early
    send(c.position);
    send(c.go);
    const std::vector<std::string> lines = until("bestmove ");
    const std::vector<std::string> info = info_lines_of(lines);
    ASSERT_FALSE(info.empty());
    const std::string score = info.back().substr(info.back().find(" score ") + 7);
    EXPECT_EQ(score.rfind(c.score ? c.score : "cp ", 0), 0u) << info.back();
    if (c.best) {
      EXPECT_EQ(lines.back(), std::string("bestmove ") + c.best);
    }
  }
  // Without a mate to find, no depth ends the search: only the stop.
  send("position startpos");
  send("go mate 2");
  until("info depth 8 ");
  expect_no_bestmove_yet();
  send("stop");
  until("bestmove ");
  quit();
}

// A proven mate in three (h5h1) stands from depth 5; the mate in two (h5h2) is found only
// at depth 12. A clocked search must not settle for the longer one while it has time.
TEST_F(GoLimits, AClockedSearchKeepsLookingForAShorterMate) {
  start();
  send("position fen 3r4/k2b4/p3p3/6pr/1P6/4qPp1/8/1K6 b - - 4 35");
  send("go movetime 2000");
  const std::vector<std::string> lines = until("bestmove ");
  const std::vector<std::string> info = info_lines_of(lines);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info_field(info.back(), "score"), "mate") << info.back();
  // The sanitizers' build is too slow to reach depth 12 in the time.
  if (!SANITIZED_BUILD) {
    EXPECT_EQ(info_field(info.back(), "mate"), "2") << info.back();
    EXPECT_EQ(lines.back().substr(0, 13), "bestmove h5h2");
  }
  quit();
}

}  // namespace
