// The installed Polyglot book driven through the engine binary, as a GUI would use it.
#include <gtest/gtest.h>

#include <string>

#include "book/real_book.h"
#include "movegen/movegen.h"
#include "protocol/engine_process.h"
#include "test_support.h"

namespace {

// The whole text must match, so a ponder move after the best move would count as illegal.
bool legal_after(const char* fen, const std::string& text) {
  static Position pos;
  pos = position_from(fen);
  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (text == move_to_uci(list.moves[i])) return true;
  return false;
}

TEST(BookProtocol, RealBookAnswersAtOnceAndLoadFailureSwitchesItOff) {
  std::string path = real_book_path();
  // Skips before the engine starts, so there is no process to stop.
  if (path.empty()) GTEST_SKIP() << "no gnuchess book installed";
  EngineProcess e{-1, -1, -1, ""};
  ASSERT_TRUE(engine_start(e));
  engine_send(e, "setoption name BookFile value " + path);
  std::string said;
  ASSERT_TRUE(engine_read_line(e, said));
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(said.rfind("info string book " + path + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(" entries"), std::string::npos) << said;
  // No line is read for this option or for the position command, so the next one read has to come
  // from go.
  engine_send(e, "setoption name OwnBook value true");
  const char* fens[] = {START_FEN, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"};
  for (const char* fen : fens) {
    engine_send(e, std::string("position fen ") + fen);
    engine_send(e, "go wtime 60000 btime 60000");
    std::string line;
    ASSERT_TRUE(engine_read_line(e, line));
    // The GUI learns why the move comes without a score.
    EXPECT_EQ(line.rfind("info string book move ", 0), 0u) << "searched instead of playing from the book: " << line;
    ASSERT_TRUE(engine_read_line(e, line));
    ASSERT_EQ(line.rfind("bestmove ", 0), 0u) << line;
    EXPECT_TRUE(legal_after(fen, line.substr(9))) << fen << " " << line;
  }
  // A file that is no book leaves the engine without one: go searches again.
  engine_send(e, "setoption name BookFile value " + path + ".missing");
  ASSERT_TRUE(engine_read_line(e, said));
  EXPECT_EQ(said, "info string book " + path + ".missing: not a readable Polyglot book, no book");
  // Turned on again so that the missing book, not the option, is what makes go search.
  engine_send(e, "setoption name OwnBook value true");
  engine_send(e, "position startpos");
  engine_send(e, "go depth 1");
  std::string line;
  ASSERT_TRUE(engine_read_line(e, line));
  // The start position got a book move above, so a search line here shows the old book is gone.
  EXPECT_EQ(line.rfind("info depth 1 ", 0), 0u) << line;
  // Output after the first search line stays unread; the engine must still exit with 0.
  engine_send(e, "quit");
  EXPECT_EQ(engine_wait_exit(e), 0);
  engine_stop(e);
}

}  // namespace
