// The uci reply and setoption: name and value matching, clamping, and what each option reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "eval/pst.h"
#include "search/limits.h"
#include "tablebase/tablebase.h"
#include "uci/book_file.h"
#include "uci/options.h"
#include "uci/uci_test_support.h"

namespace {

// The whole answer to "uci", compared byte for byte, so a new option, a changed range or a
// different order must be entered here too. The defaults are the announced ones, not the values
// currently set.
const char* const UCI_REPLY =
    "id name Quorvik\n"
    "id author the Quorvik developers\n"
    "option name Hash type spin default 64 min 1 max 1048576\n"
    "option name Threads type spin default 1 min 1 max 1024\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name OwnBook type check default false\n"
    "option name BookFile type string default champions.bin\n"
    "option name Style type combo default PeSTO var PeSTO var Linear var NNUE\n"
    "option name SyzygyPath type string default <empty>\n"
    "option name Ponder type check default false\n"
    "option name Move Overhead type spin default 0 min 0 max 5000\n"
    "option name Clear Hash type button\n"
    "option name UCI_Chess960 type check default false\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1500 min 1000 max 1900\n"
    "option name EvalFile type string default <embedded>\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
    "option name Syzygy50MoveRule type check default true\n"
    "uciok\n";

// The second "uci" runs while multi_pv is 3 and must still announce default 1: a reply built from
// the live value would fail here.
TEST(EngineOptions, UciReplyIsTheSameWhateverWasSet) {
  init_engine_tables();
  static Position pos;
  EXPECT_EQ(run_line("uci", pos), UCI_REPLY);
  run_line("setoption name MultiPV value 3", pos);
  EXPECT_EQ(run_line("uci", pos), UCI_REPLY);
  // multi_pv is a global, so without this later tests in the same process would start with 3.
  multi_pv = 1;
}

// The name ends at the first whole word "value" after it, so in "Values valuex value 1" the name
// is "Values valuex" and the value "1". Blanks before the name and value and after the name are
// dropped, while those inside the name or at the end of the value stay, as in "250 ".
TEST(EngineOptions, SetoptionSplitsTheNameFromTheValue) {
  const struct {
    const char* line;
    const char* name;
    const char* value;  // null: no value
  } cases[] = {
      {"setoption name Hash value 32", "Hash", "32"},
      {"setoption name   Clear   Hash   ", "Clear   Hash", nullptr},
      {"setoption name Move Overhead value  250 ", "Move Overhead", "250 "},
      {"setoption name BookFile value /books/value name.bin", "BookFile", "/books/value name.bin"},
      {"setoption name Values valuex value 1", "Values valuex", "1"},
      {"setoption name value 3", "", "3"},
      {"setoption name MultiPV value", "MultiPV", ""},
      // The value comes after the name; a "value" before it belongs to no option.
      {"setoption value 3 name MultiPV", "MultiPV", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const SetoptionFields parts = split_setoption(c.line);
    ASSERT_NE(parts.name, nullptr);
    // The name is a pointer into the line plus a length, with no terminator of its own. The value
    // runs to the end of the line and can be compared as a C string.
    EXPECT_EQ(std::string(parts.name, parts.name_length), c.name);
    // Null and "" are different results: "MultiPV value" has an empty value, "Clear Hash" has
    // none.
    if (c.value) {
      ASSERT_NE(parts.value, nullptr);
      EXPECT_STREQ(parts.value, c.value);
    } else {
      EXPECT_EQ(parts.value, nullptr);
    }
  }
  // Without the whole word "name" there is no name at all; "names" does not count as one.
  for (const char* line : {"setoption", "setoption Hash value 4", "setoption names Hash value 4"})
    EXPECT_EQ(split_setoption(line).name, nullptr) << line;
}

// The rows build on each other, so their order matters. The fourth sets 6, and the following 6s
// mean that the line changed nothing: part of a name, a longer name, no value, a value before the
// name, another option. The last two rows show the clamp to 1..256, with 0 giving 1 and 300 giving
// 256.
TEST(EngineOptions, NamesMatchWholeAndIgnoringCase) {
  init_engine_tables();
  const struct {
    const char* line;
    int multi_pv;
  } cases[] = {
      {"setoption name MultiPV value 3", 3},   {"setoption name MultiPv value 4", 4},
      {"setoption name multipv value 5", 5},   {"setoption name MULTIPV   value 6", 6},
      {"setoption name Multi value 7", 6},     {"setoption name MultiPVs value 7", 6},
      {"setoption name MultiPV", 6},           {"setoption value 2 name MultiPV", 6},
      {"setoption name Threads value 1", 6},   {"setoption name MultiPV value 0", 1},
      {"setoption name MultiPV value 300", 256},
  };
  for (const auto& c : cases) {
    cmd_setoption(c.line);
    EXPECT_EQ(multi_pv, c.multi_pv) << c.line;
  }
  multi_pv = 1;
  // The entry count shows whether Hash was touched: the first line has a longer name, and the
  // second lacks the word "value", so neither may resize the table.
  const uint64_t count = tt.count;
  cmd_setoption("setoption name HashX value 1");
  cmd_setoption("setoption name Hash 4");
  EXPECT_EQ(tt.count, count);
}

// Zero, a negative number and a word without digits all end at the minimum of 1 MiB. The last row
// really asks for 4096 MiB, so it passes only where the system grants that much.
TEST(EngineOptions, HashIsClampedAndEverySettingEmptiesTheTable) {
  init_engine_tables();
  const struct {
    const char* line;
    int mib;
  } cases[] = {
      {"setoption name Hash value 0", 1},     {"setoption name Hash value many", 1},
      {"setoption name Hash value -5", 1},    {"setoption name hash value 8", 8},
      {"setoption name Hash value   32", 32}, {"setoption name Hash value 4096", 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Stored anew in each round, since the setting before has emptied the table; otherwise the
    // probe below would miss without proving anything.
    tt_store(0x1234567ULL, 10, BOUND_EXACT, 5, 0, 0);
    cmd_setoption(c.line);
    EXPECT_EQ(tt.count, tt_entry_count(c.mib));
    TTEntry e;
    EXPECT_FALSE(tt_probe(0x1234567ULL, 0, e));
  }
  // Back to the size the other tests expect. init_engine_tables does its work once per process and
  // would not restore it.
  cmd_setoption("setoption name Hash value 16");
}

// A terabyte is more than this machine has: the system refuses it, and the search keeps
// the table it had, contents and all, with one line to say why.
TEST(EngineOptions, HashTheSystemRefusesKeepsTheTableAndSaysSo) {
  init_engine_tables();
  static Position pos;
  // The size comes first and the entry after it, because setting Hash empties the table.
  run_line("setoption name Hash value 16", pos);
  tt_store(0x1234567ULL, 10, BOUND_EXACT, 5, 0, 0);
  const std::string out = run_line("setoption name Hash value 1048576", pos);
  // A changed count means the request was granted, so there is no refusal to test. The small table
  // is put back before the skip leaves the test.
  if (tt.count != tt_entry_count(16)) {
    run_line("setoption name Hash value 16", pos);
    GTEST_SKIP() << "this system grants a terabyte";
  }
  EXPECT_EQ(out, "info string Hash: the system gave no memory for 1048576 MiB; the table keeps its 16 MiB\n");
  TTEntry e;
  // The entry is still found, so the old table was neither replaced nor cleared on the way to the
  // refusal.
  EXPECT_TRUE(tt_probe(0x1234567ULL, 0, e));
  EXPECT_EQ(run_line("isready", pos), "readyok\n");
}

// Each row starts from what the row before left, and both settings are checked every time. "yes"
// and "truex" expect true only because "True " had set it, and "Classic" keeps the Linear chosen
// just before.
TEST(EngineOptions, CheckAndComboValuesIgnoreCaseAndUnknownOnesChangeNothing) {
  init_engine_tables();
  static Position pos;
  const struct {
    const char* line;
    bool own_book;
    int style;
  } cases[] = {
      {"setoption name OwnBook value true", true, STYLE_PESTO},
      {"setoption name OwnBook value FALSE", false, STYLE_PESTO},
      {"setoption name ownbook value True ", true, STYLE_PESTO},
      {"setoption name OwnBook value yes", true, STYLE_PESTO},
      {"setoption name OwnBook value truex", true, STYLE_PESTO},
      {"setoption name Style value linear", true, STYLE_LINEAR},
      {"setoption name Style value Classic", true, STYLE_LINEAR},
      {"setoption name STYLE value PESTO", true, STYLE_PESTO},
      {"setoption name Style value LINEAR", true, STYLE_LINEAR},
      {"setoption name OwnBook value false", false, STYLE_LINEAR},
  };
  for (const auto& c : cases) {
    run_line(c.line, pos);
    EXPECT_EQ(own_book, c.own_book) << c.line;
    EXPECT_EQ(eval_style, c.style) << c.line;
  }
  // The last row leaves Linear, which would change the scores in later tests.
  run_line("setoption name Style value PeSTO", pos);
}

// A position carries its piece-square sum in pst_total, so a change of style must refresh that sum
// as well as the tables. A stale sum would mix two styles as soon as the next move was added to
// it.
TEST(EngineOptions, StyleRebuildsTheTablesAndTheCurrentPositionsScore) {
  init_engine_tables();
  static Position pos, fresh;
  run_line("position startpos moves e2e4 g8f6 d2d4", pos);
  Score pesto = pst_score[make_piece(WHITE, KNIGHT)][27];
  const struct {
    const char* line;
    int style;
  } cases[] = {{"setoption name Style value Linear", STYLE_LINEAR},
               {"setoption name Style value PeSTO", STYLE_PESTO},
               {"setoption name Style value   Linear", STYLE_LINEAR}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    run_line(c.line, pos);
    EXPECT_EQ(eval_style, c.style);
    // The same position as the moves above lead to. It must be set after the style change, inside
    // the loop, so that its sum is computed from the tables now in force.
    set_fen(fresh, "rnbqkb1r/pppppppp/5n2/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2");
    EXPECT_EQ(pos.pst_total, fresh.pst_total);
  }
  // The loop ends on Linear, so this entry must differ from the one saved under PeSTO. Without
  // this check, a switch that rebuilt nothing would pass the comparisons above.
  EXPECT_NE(pst_score[make_piece(WHITE, KNIGHT)][27], pesto);
  run_line("setoption name Style value PeSTO", pos);
  EXPECT_EQ(pst_score[make_piece(WHITE, KNIGHT)][27], pesto);
}

// python-chess clears the option with an empty value; "<empty>" is the announced default.
TEST(EngineOptions, SyzygyPathEmptyValuesTurnTheTablesOff) {
  init_engine_tables();
  static Position pos;
  std::string path = shared_path("syzygy");
  for (const char* line : {"setoption name SyzygyPath value <empty>", "setoption name SyzygyPath value    ",
                           "setoption name SyzygyPath value"}) {
    // The path is loaded again in each round, so every empty form has tables to turn off. The
    // count in the reply ties the test to the contents of the shared directory.
    EXPECT_EQ(run_line(("setoption name SyzygyPath value " + path).c_str(), pos),
              "info string Syzygy tables: 48 found in " + path + ", up to 5 pieces\n");
    EXPECT_STREQ(syzygy_path, path.c_str());
    EXPECT_EQ(tb_piece_limit, 5);
    EXPECT_EQ(run_line(line, pos), "info string Syzygy tables off\n") << line;
    EXPECT_EQ(tb_piece_limit, 0) << line;
    EXPECT_STREQ(syzygy_path, "") << line;
  }
  // Without a value the line changes nothing.
  cmd_setoption(("setoption name SyzygyPath value " + path).c_str());
  // Here the word "value" itself is missing, unlike the third line of the loop, where it is
  // present with nothing after it.
  EXPECT_EQ(run_line("setoption name SyzygyPath", pos), "");
  EXPECT_EQ(tb_piece_limit, 5);
  // A longer path than the option holds (the reader refuses such lines) is cut, not overrun.
  cmd_setoption(("setoption name SyzygyPath value " + std::string(SYZYGY_PATH_SIZE + 100, 'z')).c_str());
  // One place of SYZYGY_PATH_SIZE goes to the terminator, so one character fewer than the size
  // remains.
  EXPECT_TRUE(std::string(syzygy_path) == std::string(SYZYGY_PATH_SIZE - 1, 'z'));
  EXPECT_EQ(tb_piece_limit, 0);
  // Matters when the check above fails: later tests must not run with a limit left over from here.
  tb_piece_limit = 0;
}

// A GUI sends only the options that differ from their defaults, in its own order: the
// book is played from while OwnBook is on, whether it was set before or after BookFile.
TEST(EngineOptions, BookFileTakesTheRestOfTheLineAndOwnBookAloneSwitchesTheBook) {
  init_engine_tables();
  static Position pos;
  std::string path = testing::TempDir() + "quorvik book with blanks.bin";
  ASSERT_TRUE(write_start_book(path));
  run_line("position startpos", pos);
  // The complete output of a book answer. A search would print its info lines as well, so
  // comparing the whole text tells the two apart.
  const std::string book_move = "info string book move e2e4\nbestmove e2e4\n";
  const std::string load = "setoption name BookFile value   " + path;
  EXPECT_EQ(run_line(load.c_str(), pos), "info string book " + path + ": 1 entry\n");
  EXPECT_FALSE(own_book);
  // The book is loaded but OwnBook is still off, so the engine must search.
  EXPECT_NE(run_line("go depth 1", pos), book_move);
  run_line("setoption name OwnBook value true", pos);
  EXPECT_EQ(run_line("go depth 1", pos), book_move);
  // OwnBook first, then the book.
  run_line("setoption name OwnBook value false", pos);
  run_line("setoption name BookFile value <empty>", pos);
  run_line("setoption name OwnBook value true", pos);
  run_line(load.c_str(), pos);
  EXPECT_TRUE(own_book);
  EXPECT_EQ(run_line("go depth 1", pos), book_move);
  // A file that is no book leaves no book, whatever OwnBook says.
  EXPECT_EQ(run_line(("setoption name BookFile value " + path + ".missing").c_str(), pos),
            "info string book " + path + ".missing: not a readable Polyglot book, no book\n");
  // rfind with position 0 tests for a prefix: the output must open with the search's first line,
  // with no book line before it.
  EXPECT_EQ(run_line("go depth 1", pos).rfind("info depth 1 ", 0), 0u);
  run_line("setoption name OwnBook value false", pos);
  std::remove(path.c_str());
}


// The README's options table is the option table written out, row for row, so that the
// documentation cannot drift from what the engine announces.
std::string readme_row(const EngineOption& o) {
  // Indexed by o.type, so the order of these words must match the values of the OPTION_ constants.
  static const char* const types[] = {"check", "spin", "combo", "button", "string"};
  std::string def;
  switch (o.type) {
    case OPTION_SPIN: def = std::to_string(o.default_value); break;
    case OPTION_CHECK: def = o.default_value ? "true" : "false"; break;
    // For a combo the default is an index into vars, not the text itself.
    case OPTION_COMBO: def = std::string("`") + o.vars[o.default_value] + "`"; break;
    case OPTION_STRING: def = std::string("`") + o.default_text + "`"; break;
    case OPTION_BUTTON: def = "-"; break;
  }
  // Hash, for example, gives "| `Hash` | spin | 64 | " followed by its summary. The summary is
  // compared too, so rewording it means editing the README.
  return std::string("| `") + o.name + "` | " + types[o.type] + " | " + def + " | " + o.summary + " |";
}

TEST(EngineOptions, ReadmeOptionsTableListsEveryOptionInOrder) {
  std::ifstream readme(std::string(QUORVIK_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme.good());
  std::vector<std::string> rows;
  bool in_options = false;
  for (std::string line; std::getline(readme, line);) {
    // Every second-level heading switches the flag, so rows of tables in other sections are not
    // collected. The heading must be exactly "## Options".
    if (line.rfind("## ", 0) == 0) in_options = line == "## Options";
    // Option rows start with a backquoted name, which leaves out the table's header and its dashed
    // line.
    if (in_options && line.rfind("| `", 0) == 0) rows.push_back(line);
  }
  std::vector<std::string> want;
  std::string table;
  for (int i = 0; i < ENGINE_OPTION_COUNT; ++i) {
    want.push_back(readme_row(ENGINE_OPTIONS[i]));
    // Collected for the failure message, which then holds the rows ready to paste into the README.
    table += want.back() + "\n";
  }
  EXPECT_EQ(rows, want) << "the README's options table should read:\n" << table;
}

}  // namespace
