// The engine binary driven through pipes, line by line, as a GUI drives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/protocol_fixture.h"
#include "test_support.h"
#include "uci/book_file.h"
#include "uci/input.h"

namespace {

// Whether text names a legal move of the position the line sets up (in the test's own
// copy of the engine library).
bool legal_in(const std::string& position_line, const std::string& move) {
  // Both objects are static and so outlive the call; snprintf rewrites line and set_fen sets up
  // pos before either is read, so a call does not build on the one before it.
  static Position pos;
  static char line[LINE_SIZE];
  // snprintf keeps at most LINE_SIZE - 1 characters. The longest line passed in,
  // long_game_line(4500), has 23 + 4500 * 20 + 5 = 90028 of them, and LINE_SIZE must stay above
  // that or the last moves drop out of the replay.
  std::snprintf(line, sizeof line, "%s", position_line.c_str());
  // The replay starts from the initial position whatever the line says before "moves", so callers
  // must pass startpos lines and not "position fen" ones.
  set_fen(pos, START_FEN);
  // The command's own parser is the engine's; a plain replay here keeps the check independent.
  const char* moves = std::strstr(line, "moves");
  if (moves) {
    // Skips the five letters of "moves". The rest then begins with a blank, which gives an empty
    // first token that the loop passes over, as it does with doubled blanks.
    std::string rest = moves + 5;
    size_t at = 0;
    while (at < rest.size()) {
      size_t end = rest.find(' ', at);
      std::string token = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? rest.size() : end + 1;
      if (token.empty()) continue;
      MoveList legal;
      generate_legal_moves(pos, legal);
      bool played = false;
      // The loop must end once a move is made: legal was generated for the position before it and
      // no longer fits pos.
      for (int i = 0; i < legal.count && !played; i++)
        if (token == move_to_uci(legal.moves[i])) {
          // Trimming comes before the move, so that a game of 18001 plies does not pile up a
          // history entry for each of them.
          if (pos.history_len > 600) trim_history(pos, 256);
          make_move(pos, legal.moves[i]);
          played = true;
        }
      // One illegal move in the line fails the whole check, since the position after it would mean
      // nothing.
      if (!played) return false;
    }
  }
  // The list is generated anew for the position after the replay. The comparison is by text, so an
  // empty answer or the null move "0000" matches nothing and gives false.
  MoveList legal;
  generate_legal_moves(pos, legal);
  for (int i = 0; i < legal.count; i++)
    if (move == move_to_uci(legal.moves[i])) return true;
  return false;
}

TEST_F(Protocol, UciBlockIsExactAndQuitExitsWithZero) {
  start();
  engine_send(engine_, "uci");
  std::vector<std::string> want = {"id name Quorvik",
                                   "id author the Quorvik developers",
                                   "option name Hash type spin default 64 min 1 max 1048576",
                                   "option name Threads type spin default 1 min 1 max 1024",
                                   "option name MultiPV type spin default 1 min 1 max 256",
                                   "option name OwnBook type check default false",
                                   "option name BookFile type string default champions.bin",
                                   "option name Style type combo default PeSTO var PeSTO var Linear var NNUE",
                                   "option name SyzygyPath type string default <empty>",
                                   "option name Ponder type check default false",
                                   "option name Move Overhead type spin default 0 min 0 max 5000",
                                   "option name Clear Hash type button",
                                   "option name UCI_Chess960 type check default false",
                                   "option name UCI_LimitStrength type check default false",
                                   "option name UCI_Elo type spin default 1500 min 1000 max 1900",
                                   "option name EvalFile type string default <embedded>",
                                   "option name UCI_ShowWDL type check default false",
                                   "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                                   "option name Syzygy50MoveRule type check default true",
                                   "uciok"};
  // Comparing the whole vector pins the order, ranges and defaults of the options, and a line too
  // many or too few fails as well. A new or changed option needs its line in want.
  EXPECT_EQ(until("uciok"), want);
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, CrLfLinesWorkAndUnknownOrPaddedLinesAreIgnored) {
  // An argument the engine does not know must leave it reading commands as usual. A non-empty list
  // also keeps start() from sending the Threads option.
  start({"--some-argument"});
  // Had the engine answered one of the lines before isready, such as a "uci" with a blank before
  // or after it, that output would come first and next_line() would not return readyok.
  engine_write(engine_, "xyzzy\n uci\nuci \nponderhit\ndebug on\n\n\r\nisready\r\n");
  EXPECT_EQ(next_line(), "readyok");
  engine_write(engine_, "uci\r\n");
  EXPECT_EQ(next_line(), "id name Quorvik");
  until("uciok");
  engine_close_input(engine_);  // end of input without quit
  expect_clean_exit();
}

TEST_F(Protocol, PositionWithMovesThenDisplayAndUcinewgame) {
  start();
  engine_send(engine_, "position startpos moves e2e4 e7e5 g1f3");
  engine_send(engine_, "d");
  std::vector<std::string> board = until("50-move:");
  // The fixed indexes below need this many lines, so the test ends here if the board is shorter.
  // Rank r stands at index 2 + 2 * (8 - r): rank 8 at 2, rank 5 at 8, rank 3 at 12.
  ASSERT_GE(board.size(), 22u);
  EXPECT_EQ(board[2], "8 | r | n | b | q | k | b | n | r |");
  EXPECT_EQ(board[8], "5 | . | . | . | . | p | . | . | . |");
  EXPECT_EQ(board[12], "3 | . | . | . | . | . | N | . | . |");
  // The key to expect comes from the FEN of the position after the three moves, so a key updated
  // move by move must equal one set up directly. The 50-move count is 1 because only g1f3 follows
  // the last pawn move.
  Position want = position_from("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(want.key));
  EXPECT_EQ(board.back(), std::string("50-move: 1, Hash: ") + hash);
  engine_send(engine_, "ucinewgame");
  engine_send(engine_, "d");
  // This key is a literal, unlike the one above that the test computes with its own copy of the
  // library. A change to how keys are made therefore shows up here.
  EXPECT_EQ(until("50-move:").back(), "50-move: 0, Hash: e2adaad23b96d882");
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, PerftDivideCommand) {
  start();
  engine_send(engine_, "perft 3");
  std::vector<std::string> lines = until("Total:");
  // One line for each of the 20 first moves, and the total.
  EXPECT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.back(), "Total: 8902");
  // Without a number perft counts to depth 1, which is the 20 first moves.
  engine_send(engine_, "perft");
  EXPECT_EQ(until("Total:").back(), "Total: 20");
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, PerfttestArgumentRunsTheSuiteAndExits) {
  if (SANITIZED_BUILD) GTEST_SKIP() << "the suite's full depths take too long under the sanitizers";
  start({"perfttest"});
  std::vector<std::string> lines = until("6/6 passed");
  EXPECT_EQ(lines.front(), "Running perft test suite (6 positions)...");
  expect_clean_exit();
}

TEST_F(Protocol, BenchArgumentSearchesFivePositionsAtItsDepthAndExits) {
  const struct {
    std::vector<std::string> args;
    const char* depth_line;
  } cases[] = {{{"bench", "3"}, "Depth   : 3"},
               {{"bench"}, "Depth   : 10"},
               {{"bench", "0"}, "Depth   : 10"},
               {{"bench", "deep"}, "Depth   : 10"}};
  // A missing depth, a zero and a word all fall back to 10; only the "3" is taken as given.
  for (auto& c : cases) {
    SCOPED_TRACE(c.depth_line);
    start(c.args);
    std::vector<std::string> lines = until("NPS");
    int bestmoves = 0;
    bool depth_line = false;
    for (const std::string& l : lines) {
      bestmoves += l.rfind("bestmove ", 0) == 0;
      depth_line |= l == c.depth_line;
    }
    EXPECT_EQ(bestmoves, 5);
    EXPECT_TRUE(depth_line);
    expect_clean_exit();
    // The loop starts a new engine in each round, and TearDown stops only the last one, so each is
    // stopped here before engine_ is used again.
    engine_stop(engine_);
  }
}

// The bench's node count is its signature: typed at the prompt with stop and quit right
// behind it, as a pipe delivers them, it counts what the command-line bench counts.
TEST_F(Protocol, TypedBenchIsNotCutShortByTheLinesBehindIt) {
  const char* depth = SANITIZED_BUILD ? "4" : "7";
  start({"bench", depth});
  const std::string signature = until("Nodes ").back();
  expect_clean_exit();
  engine_stop(engine_);
  start();
  engine_send(engine_, std::string("bench ") + depth);
  engine_send(engine_, "stop");
  engine_send(engine_, "quit");
  // The whole line is compared, so the count must match to the node. A bench that obeyed the stop
  // behind it would report fewer.
  EXPECT_EQ(until("Nodes ").back(), signature);
  expect_clean_exit();
}

TEST_F(Protocol, GoWithDepthMovetimeAndClocksAnswersLegalMoves) {
  start();
  const char* position = "position startpos moves d2d4 g8f6 c2c4";
  engine_send(engine_, position);
  // After c2c4 Black is to move, so btime is the clock that counts. The last case names btime
  // before wtime, as the order of the parameters is free.
  for (const char* go : {"go depth 3", "go movetime 100", "go wtime 2000 btime 2000 winc 10 binc 10",
                         "go btime 500 wtime 300 movestogo 5"}) {
    engine_send(engine_, go);
    std::vector<std::string> lines = until("bestmove ");
    ASSERT_FALSE(lines.empty());
    // The move starts after the nine characters of "bestmove ". With " ponder ..." behind it,
    // "bestmove e7e6 ponder b1c3" has its next blank at 13 and 13 - 9 = 4 characters are taken;
    // without one, npos - 9 is still long enough to reach the end.
    std::string move = lines.back().substr(9, lines.back().find(' ', 9) - 9);
    EXPECT_TRUE(legal_in(position, move)) << go << " gave " << move;
  }
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, InfiniteSearchAnswersIsreadyAndEndsOnStop) {
  start();
  engine_send(engine_, "go infinite");
  // Waiting for the first info line makes sure that the search is running, so that isready arrives
  // during it and not before.
  until("info ");
  engine_send(engine_, "isready");
  std::vector<std::string> lines = until("readyok");
  for (const std::string& l : lines) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "search ended before stop";
  engine_send(engine_, "stop");
  EXPECT_TRUE(legal_in("position startpos", bestmove_text()));
  // Neither isready nor stop was queued for a replay.
  engine_send(engine_, "perft 1");
  for (const std::string& l : until("Total:")) EXPECT_NE(l, "readyok");
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, QuitDuringASearchPrintsBestmoveThenExits) {
  start();
  engine_send(engine_, "go infinite");
  until("info ");
  engine_send(engine_, "quit");
  until("bestmove ");
  expect_clean_exit();
}

TEST_F(Protocol, LinesSentDuringASearchAreReplayedInOrder) {
  start();
  engine_send(engine_, "go infinite");
  until("info ");
  engine_send(engine_, "position startpos moves e2e4");
  engine_send(engine_, "go depth 2");
  // The stop is sent last but must act on the running search at once, while the two lines before
  // it wait for the bestmove.
  engine_send(engine_, "stop");
  // The first answer must be a White move and the second a Black one, so no move can pass both
  // checks and answers given in the wrong order fail.
  EXPECT_TRUE(legal_in("position startpos", bestmove_text()));
  EXPECT_TRUE(legal_in("position startpos moves e2e4", bestmove_text()));
  engine_send(engine_, "quit");
  expect_clean_exit();
}

// White king e1, black king e8 and n white pawns on the third rank: 5 + n legal moves.
std::string pawns_fen(int n) {
  // A FEN rank has to add up to eight files: n = 3 gives "PPP5". With n = 8 the digit is left out,
  // because "0" is not a valid count of empty squares.
  std::string rank3 = std::string(n, 'P') + (n < 8 ? std::to_string(8 - n) : "");
  return "4k3/8/8/8/8/" + rank3 + "/8/4K3 w - - 0 1";
}

TEST_F(Protocol, SeventeenLinesDuringASearchAreAllExecutedInOrder) {
  start();
  // The move time ends this search without a stop, and leaves long enough for the burst to arrive
  // while it runs.
  engine_send(engine_, "go movetime 1500");
  until("info ");
  std::string burst;
  // Eight pairs make sixteen lines, and the totals 6 to 13 all differ, so a lost, repeated or
  // swapped line changes the list.
  for (int n = 1; n <= 8; n++) burst += "position fen " + pawns_fen(n) + "\nperft 1\n";
  // The seventeenth line, then an isready that the full queue hides too: isready is
  // answered during a search however many lines wait before it.
  burst += "perft 2\nisready\n";
  engine_write(engine_, burst);
  // The readyok must be among the lines up to bestmove, which shows that it was answered during
  // the search and not after it.
  std::vector<std::string> lines = until("bestmove ");
  bool ready = false;
  for (const std::string& l : lines) ready = ready || l == "readyok";
  EXPECT_TRUE(ready);
  std::vector<std::string> totals;
  lines = until("Total: 65");
  for (const std::string& l : lines)
    if (l.rfind("Total:", 0) == 0) totals.push_back(l);
  std::vector<std::string> want;
  for (int n = 1; n <= 8; n++) want.push_back("Total: " + std::to_string(5 + n));
  want.push_back("Total: 65");  // 13 white moves, each met by the black king's 5
  EXPECT_EQ(totals, want);
  engine_send(engine_, "quit");
  expect_clean_exit();
}

// Nothing else ends an infinite search, so its stop must not wait behind a full queue; the
// queued lines still run after the bestmove, in order.
TEST_F(Protocol, StopBehindAFullQueueStillEndsAnInfiniteSearch) {
  start();
  engine_send(engine_, "go infinite");
  until("info ");
  std::string burst;
  for (int n = 1; n <= 8; n++) burst += "position fen " + pawns_fen(n) + "\nperft 1\n";
  engine_write(engine_, burst + "stop\n");
  until("bestmove ");
  std::vector<std::string> totals;
  // Each call reads up to the next total, so the eight results are taken in the order in which the
  // engine printed them.
  for (int n = 1; n <= 8; n++) totals.push_back(until("Total:").back());
  for (int n = 1; n <= 8; n++) EXPECT_EQ(totals[n - 1], "Total: " + std::to_string(5 + n));
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, EndOfInputDuringASearchFinishesTheSearchAndExits) {
  start();
  engine_send(engine_, "go movetime 300");
  // The end of input must not cut off the answer: the bestmove still comes, and only then does the
  // engine exit.
  engine_close_input(engine_);
  until("bestmove ");
  expect_clean_exit();
}

// Nobody can send stop any more, so an infinite search ends instead of running on.
TEST_F(Protocol, EndOfInputEndsAnInfiniteSearch) {
  start();
  engine_send(engine_, "go infinite");
  engine_close_input(engine_);
  until("bestmove ");
  expect_clean_exit();
}

// Knights going out and back for 4 * rounds plies, then b1c3.
std::string long_game_line(int rounds) {
  std::string line = "position startpos moves";
  // The four plies bring both knights home, so the position repeats after each round while the
  // 50-move count rises by 4. The closing b1c3 leaves Black to move.
  for (int i = 0; i < rounds; i++) line += " g1f3 g8f6 f3g1 f6g8";
  return line + " b1c3";
}

// Legal games under the 75-move rule reach about 17,700 plies; a line cut short would
// leave the wrong side to move.
TEST_F(Protocol, WholeLongGameInOneLineIsPlayedToTheEnd) {
  start();
  // The games have 1601 and 18001 plies, the second beyond the longest legal game named above.
  for (const int rounds : {400, 4500}) {
    const std::string line = long_game_line(rounds);
    const int plies = 4 * rounds + 1;
    SCOPED_TRACE(plies);
    engine_send(engine_, line);
    engine_send(engine_, "d");
    // Only the key is taken from this position. The 50-move count in the expected text is the
    // number of plies, as the game has no capture or pawn move.
    Position want = position_from("rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 0 1");
    char text[64];
    std::snprintf(text, sizeof text, "50-move: %d, Hash: %016llx", plies, static_cast<unsigned long long>(want.key));
    EXPECT_EQ(until("50-move:").back(), text);
    engine_send(engine_, "go depth 2");
    EXPECT_TRUE(legal_in(line, bestmove_text()));
    // The same line sent during a search must not be cut either.
    engine_send(engine_, "go infinite");
    until("info ");
    engine_send(engine_, line);
    engine_send(engine_, "d");
    engine_send(engine_, "stop");
    until("bestmove ");
    EXPECT_EQ(until("50-move:").back(), text);
  }
  engine_send(engine_, "quit");
  expect_clean_exit();
}

TEST_F(Protocol, OwnBookAnswersWithoutSearchingUnlessInfinite) {
  // The blanks in the file name are deliberate input: the option value has to be read to the end
  // of the line, and the engine's reply repeats the path in full.
  std::string path = testing::TempDir() + "quorvik protocol book.bin";
  ASSERT_TRUE(write_start_book(path));
  start();
  engine_send(engine_, "setoption name BookFile value " + path);
  EXPECT_EQ(next_line(), "info string book " + path + ": 1 entry");
  engine_send(engine_, "setoption name OwnBook value true");
  engine_send(engine_, "go depth 3");
  // next_line() rather than until() is needed here: a search would print its info lines between
  // the book move and the bestmove.
  EXPECT_EQ(next_line(), "info string book move e2e4");
  EXPECT_EQ(next_line(), "bestmove e2e4");
  engine_send(engine_, "go infinite");
  EXPECT_EQ(next_line().rfind("info ", 0), 0u);
  engine_send(engine_, "stop");
  until("bestmove ");
  engine_send(engine_, "quit");
  expect_clean_exit();
  std::remove(path.c_str());
}

TEST_F(Protocol, SelfPlayGameOnlyEverPlaysLegalMoves) {
  start();
  std::string game = "position startpos moves";
  const int plies = SANITIZED_BUILD ? 8 : 20;
  for (int ply = 0; ply < plies; ply++) {
    engine_send(engine_, game);
    // White searches to a fixed depth and Black by time, so one game covers both kinds of limit.
    engine_send(engine_, ply % 2 ? "go movetime 50" : "go depth 3");
    std::string move = bestmove_text();
    // "0000" is the answer when there is no move to play. The game ends there, before legal_in,
    // which would reject it.
    if (move == "0000") break;
    // The game cannot go on after an illegal move, since the next position line would contain it,
    // so the test stops at once and prints the game so far.
    ASSERT_TRUE(legal_in(game, move)) << game << " -> " << move;
    game += " " + move;
  }
  engine_send(engine_, "quit");
  expect_clean_exit();
}

}  // namespace
