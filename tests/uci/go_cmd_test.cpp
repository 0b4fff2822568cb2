// Reading the go parameters into SearchLimits, searchmoves against the legal moves.
#include <gtest/gtest.h>

#include <string>

#include "search/thread.h"
#include "test_support.h"
#include "uci/book_file.h"
#include "uci/uci.h"
#include "uci/uci_test_support.h"

namespace {

struct GoCase {
  const char* line;
  // wtime btime winc binc movestogo movetime depth nodes infinite ponder mate
  int64_t want[11];
  const char* searchmoves;  // the moves kept, as text
};

const GoCase GO_CASES[] = {
    {"go", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go depth 6", {0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0}, ""},
    {"go binc 30 winc 20 btime 900 wtime 1000", {1000, 900, 20, 30, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go   wtime   5000    movestogo 12 ", {5000, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0}, ""},
    {"go movetime 250 nodes 100000", {0, 0, 0, 0, 0, 250, 0, 100000, 0, 0, 0}, ""},
    {"go infinite", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, ""},
    {"go ponder wtime 100 btime 200", {100, 200, 0, 0, 0, 0, 0, 0, 0, 1, 0}, ""},
    {"go mate 3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, ""},
    // The moves run to the next parameter word; unknown and illegal ones are skipped.
    {"go searchmoves e2e4 d2d4 wtime 100", {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "e2e4 d2d4"},
    {"go ponder searchmoves e2e5 g1f3 xyzzy e7e5 b1c3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, "g1f3 b1c3"},
    {"go searchmoves", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go depth 2 searchmoves a2a3 mate 2 h2h4", {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2}, "a2a3"},
    // A token that begins with a word is that word; what follows it in the token is its number.
    {"go depthx 7", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go depth5", {0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0}, ""},
    {"go infinitely", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, ""},
    {"go wtime -300 btime +40", {-300, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go depth", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"go wtime 99999999999 btime -99999999999", {INT32_MAX, INT32_MIN, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    // Node counts keep the int64 range: a long analysis asks for more than 2^31.
    {"go nodes 5000000000 depth 9", {0, 0, 0, 0, 0, 0, 9, 5000000000, 0, 0, 0}, ""},
    {"go nodes 99999999999999999999999", {0, 0, 0, 0, 0, 0, 0, INT64_MAX, 0, 0, 0}, ""},
    {"goat depth 3", {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, ""},
};

TEST(GoCommand, FillsTheLimitsFromTheParameterWords) {
  static Position pos;
  pos = position_from(START_FEN);
  for (const GoCase& c : GO_CASES) {
    SCOPED_TRACE(c.line);
    const SearchLimits got = parse_go(c.line, pos);
    const int64_t fields[11] = {got.wtime, got.btime,    got.winc,     got.binc,   got.movestogo, got.movetime,
                                got.depth, got.nodes,    got.infinite, got.ponder, got.mate};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(fields[i], c.want[i]) << "field " << i;
    std::string moves;
    for (int i = 0; i < got.searchmove_count; ++i) moves += (i ? " " : "") + std::string(move_to_uci(got.searchmoves[i]));
    EXPECT_EQ(moves, c.searchmoves);
  }
}

// The book's answer is the go's own: the quiet search before it must not silence it.
TEST(GoCommand, ABookMoveIsAnsweredAfterAQuietSearch) {
  init_engine_tables();
  static Position pos;
  const std::string path = testing::TempDir() + "quorvik go book.bin";
  ASSERT_TRUE(write_start_book(path));
  run_line(("setoption name BookFile value " + path).c_str(), pos);
  run_line("position startpos", pos);
  SearchLimits quiet = {};
  quiet.depth = 2;
  quiet.quiet = 1;
  run_search(command_search(), pos, quiet);
  run_line("setoption name OwnBook value true", pos);
  EXPECT_EQ(run_line("go depth 1", pos), "info string book move e2e4\nbestmove e2e4\n");
  run_line("setoption name OwnBook value false", pos);
  book_load("");
  std::remove(path.c_str());
}

}  // namespace
