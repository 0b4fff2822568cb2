// The uci reply and setoption: prefix matching, clamping, and what each option reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "book/book.h"
#include "eval/pst.h"
#include "search/limits.h"
#include "tablebase/tablebase.h"
#include "uci/book_file.h"
#include "uci/uci_test_support.h"

namespace {

const char* const UCI_REPLY =
    "id name Quorvik\n"
    "id author the Quorvik developers\n"
    "option name Hash type spin default 64 min 1 max 2048\n"
    "option name Threads type spin default 1 min 1 max 1\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name OwnBook type check default false\n"
    "option name BookFile type string default champions.bin\n"
    "option name Style type combo default PeSTO var PeSTO var Linear\n"
    "option name SyzygyPath type string default <empty>\n"
    "uciok\n";

TEST(EngineOptions, UciReplyIsTheSameWhateverWasSet) {
  init_engine_tables();
  static Position pos;
  EXPECT_EQ(run_line("uci", pos), UCI_REPLY);
  run_line("setoption name MultiPV value 3", pos);
  EXPECT_EQ(run_line("uci", pos), UCI_REPLY);
  multi_pv = 1;
}

struct HashCase {
  const char* line;
  int mib;
};

TEST(EngineOptions, HashIsClampedAndEverySettingEmptiesTheTable) {
  init_engine_tables();
  const HashCase cases[] = {
      {"setoption name Hash value 0", 1},         {"setoption name Hash value many", 1},
      {"setoption name Hash value -5", 1},        {"setoption name Hash value 8", 8},
      {"setoption name HashTable value 2", 2},    {"setoption name Hash value   32", 32},
      {"setoption name Hash value 4096", 2048},
  };
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.line);
    tt_store(0x1234567ULL, 10, BOUND_EXACT, 5, 0, 0);
    cmd_setoption(c.line);
    EXPECT_EQ(tt.count, tt_entry_count(c.mib));
    TTEntry e;
    EXPECT_FALSE(tt_probe(0x1234567ULL, 0, e));
  }
  // Without "value" nothing changes, whatever the name.
  uint64_t before = tt.count;
  cmd_setoption("setoption name Hash 4");
  cmd_setoption("setoption Hash value 4");
  EXPECT_EQ(tt.count, before);
  cmd_setoption("setoption name Hash value 16");
}

TEST(EngineOptions, MultiPvOwnBookAndThreads) {
  init_engine_tables();
  struct {
    const char* line;
    int multi_pv;
  } pv_cases[] = {{"setoption name MultiPV value 0", 1},
                  {"setoption name MultiPV value 300", 256},
                  {"setoption name MultiPV value 4", 4},
                  {"setoption name MultiPV", 4},
                  {"setoption name Threads value 8", 4}};
  for (auto& c : pv_cases) {
    cmd_setoption(c.line);
    EXPECT_EQ(multi_pv, c.multi_pv) << c.line;
  }
  multi_pv = 1;
  struct {
    const char* line;
    bool on;
  } book_cases[] = {{"setoption name OwnBook value true", true},
                    {"setoption name OwnBook value True", false},
                    {"setoption name OwnBook value    true", true},
                    {"setoption name OwnBook value false", false}};
  for (auto& c : book_cases) {
    cmd_setoption(c.line);
    EXPECT_EQ(own_book, c.on) << c.line;
  }
}

TEST(EngineOptions, StyleRebuildsTheTablesAndTheCurrentPositionsScore) {
  init_engine_tables();
  static Position pos, fresh;
  run_line("position startpos moves e2e4 g8f6 d2d4", pos);
  Score pesto = pst_score[make_piece(WHITE, KNIGHT)][27];
  const struct {
    const char* line;
    int style;
  } cases[] = {{"setoption name Style value Linear", STYLE_LINEAR},
               {"setoption name Style value linear", STYLE_PESTO},
               {"setoption name Style value   Linear", STYLE_LINEAR}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    run_line(c.line, pos);
    EXPECT_EQ(eval_style, c.style);
    set_fen(fresh, "rnbqkb1r/pppppppp/5n2/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2");
    EXPECT_EQ(pos.pst_total, fresh.pst_total);
  }
  EXPECT_NE(pst_score[make_piece(WHITE, KNIGHT)][27], pesto);
  run_line("setoption name Style value PeSTO", pos);
  EXPECT_EQ(pst_score[make_piece(WHITE, KNIGHT)][27], pesto);
}

TEST(EngineOptions, SyzygyPathIgnoresEmptyValuesAndKeepsTheEarlierTables) {
  init_engine_tables();
  std::string path = shared_path("syzygy");
  cmd_setoption(("setoption name SyzygyPath value " + path).c_str());
  EXPECT_STREQ(syzygy_path, path.c_str());
  int limit = tb_piece_limit;
  EXPECT_GE(limit, 3);
  for (const char* line : {"setoption name SyzygyPath value <empty>", "setoption name SyzygyPath value    ",
                           "setoption name SyzygyPath value"}) {
    cmd_setoption(line);
    EXPECT_EQ(tb_piece_limit, limit) << line;
    EXPECT_STREQ(syzygy_path, path.c_str()) << line;
  }
  // A longer path than the option holds is cut, not overrun.
  cmd_setoption(("setoption name SyzygyPath value " + std::string(6000, 'z')).c_str());
  EXPECT_EQ(std::string(syzygy_path), std::string(SYZYGY_PATH_SIZE - 1, 'z'));
  EXPECT_EQ(tb_piece_limit, 0);
  tb_piece_limit = 0;
}

TEST(EngineOptions, BookFileTakesTheRestOfTheLineAndSwitchesTheBook) {
  init_engine_tables();
  static Position pos;
  std::string path = testing::TempDir() + "quorvik book with blanks.bin";
  ASSERT_TRUE(write_start_book(path));
  run_line(("setoption name BookFile value   " + path).c_str(), pos);
  EXPECT_TRUE(own_book);
  run_line("position startpos", pos);
  EXPECT_EQ(run_line("go depth 1", pos), "bestmove e2e4\n");
  run_line(("setoption name BookFile value " + path + ".missing").c_str(), pos);
  EXPECT_FALSE(own_book);
  std::remove(path.c_str());
}

}  // namespace
