// Engine options set through the binary under the spellings GUIs send, each shown by the
// output it changes; Move Overhead against the limits; Clear Hash against a fresh engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"
#include "uci/book_file.h"

namespace {

class OptionsProtocol : public Protocol {
 protected:
  // The whole line is kept as text, so two totals match only when every character does. Reading up
  // to it also takes the rest of the trace out of the pipe, and the next read starts clean.
  std::string eval_total() { return until("Total (side-to-move)").back(); }
};

// One engine runs through all the blocks, so a setting left behind reaches the later ones. That is
// why MultiPV, OwnBook, Ponder and Move Overhead are each set back before the next block counts
// lines or compares moves.
TEST_F(OptionsProtocol, EveryOptionIsMatchedWholeIgnoringCase) {
  start();
  send("setoption name multipv value 2");
  send("go depth 1");
  std::vector<std::string> info = info_lines_of(until("bestmove "));
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info_field(info[1], "multipv"), "2");
  send("setoption name MULTIPV value 1");
  send("setoption name MultiPVX value 3");  // a longer name is another option
  send("go depth 1");
  info = info_lines_of(until("bestmove "));
  ASSERT_EQ(info.size(), 1u);
  // With a single line the field is absent and info_field gives an empty string.
  EXPECT_EQ(info_field(info[0], "multipv"), "");

  send("position startpos moves e2e4 g8f6 d2d4");
  send("eval");
  // Taken before any style is set, so the last comparison of this block also shows that the engine
  // starts with pesto.
  const std::string pesto = eval_total();
  send("setoption name style value LINEAR");
  send("eval");
  EXPECT_NE(eval_total(), pesto);
  send("setoption name STYLE value pesto");
  send("eval");
  EXPECT_EQ(eval_total(), pesto);

  const std::string book = testing::TempDir() + "quorvik options protocol book.bin";
  ASSERT_TRUE(write_start_book(book));
  // The book's one entry is for the start position; after the moves above it would have no answer.
  send("position startpos");
  send("setoption name bookfile value " + book);
  EXPECT_EQ(next_line(), "info string book " + book + ": 1 entry");
  send("setoption name OWNBOOK value False");
  send("go depth 1");
  EXPECT_EQ(next_line().rfind("info depth 1 ", 0), 0u);
  until("bestmove ");
  send("setoption name ownBook value TRUE");
  send("go depth 3");
  EXPECT_EQ(next_line(), "info string book move e2e4");
  EXPECT_EQ(next_line(), "bestmove e2e4");
  std::remove(book.c_str());
  // The position is still startpos, where the book would answer the next two go commands in place
  // of a search.
  send("setoption name OwnBook value false");

  send("setoption name Ponder value TRUE");
  send("go depth 3");
  EXPECT_NE(until("bestmove ").back().find(" ponder "), std::string::npos);
  send("setoption name PONDER value false");
  send("go depth 3");
  EXPECT_EQ(until("bestmove ").back().find(" ponder "), std::string::npos);

  // With the whole move time lost in transit the first iteration is all there is, and on
  // many threads the deeper one that a helper completed meanwhile, which is then played.
  send("setoption name move overhead value 5000");
  // 5000 ms less an overhead of 5000 leaves 0 ms to think.
  send("go movetime 5000");
  info = info_lines_of(until("bestmove "));
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info_field(info[0], "depth"), "1");
  EXPECT_LE(info.size(), protocol_test_threads() > 1 ? 2u : 1u);
  send("setoption name Move Overhead value 0");

  send("setoption name syzygypath value " + shared_path("syzygy"));
  EXPECT_EQ(next_line().rfind("info string Syzygy tables: 48 found", 0), 0u);
  send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  send("go wtime 60000 btime 60000");
  EXPECT_EQ(info_field(next_line(), "tbhits"), "1");
  until("bestmove ");
  quit();
}

// Without info lines the count is 0, which the caller must rule out, or two failed searches would
// pass as equal.
uint64_t last_node_count(const std::vector<std::string>& lines) {
  const std::vector<std::string> info = info_lines_of(lines);
  return info.empty() ? 0 : std::stoull(info_field(info.back(), "nodes"));
}

// The position is sent once, before three equal searches. If Clear Hash dropped it, the third
// would search another root and its count would differ from the first.
TEST_F(OptionsProtocol, ClearHashSearchesLikeAFreshEngineAndKeepsThePosition) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const std::string go = SANITIZED_BUILD ? "go depth 6" : "go depth 9";
  start();
  send("setoption name Threads value 1");  // only one thread repeats its node counts
  send(std::string("position fen ") + fen);
  send(go);
  const uint64_t fresh = last_node_count(until("bestmove "));
  ASSERT_GT(fresh, 0u);
  send(go);
  const uint64_t warm = last_node_count(until("bestmove "));
  EXPECT_NE(warm, fresh) << "the tables left by the first search should change the second";
  send("setoption name clear hash");
  send(go);
  EXPECT_EQ(last_node_count(until("bestmove ")), fresh);

  send("d");
  // The 4 is the FEN's halfmove clock, and the key is computed here in the test's own process. The
  // text takes 18 + 16 characters, well within the buffer.
  char hash[64];
  std::snprintf(hash, sizeof hash, "50-move: 4, Hash: %016llx",
                static_cast<unsigned long long>(position_from(fen).key));
  EXPECT_EQ(until("50-move:").back(), hash);
  quit();
}

}  // namespace
