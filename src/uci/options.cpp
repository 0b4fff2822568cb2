#include "uci/options.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/pst.h"
#include "nnue/network.h"
#include "search/driver.h"
#include "search/level.h"
#include "search/new_game.h"
#include "search/pool.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/wdl.h"
#include "tablebase/tablebase.h"
#include "uci/uci.h"

char syzygy_path[SYZYGY_PATH_SIZE];

// A size the system refuses keeps the table in use; the interface learns why its setting
// did not take.
static void set_hash(int32_t mib, const char*) {
  if (tt_resize(mib)) return;
  std::printf("info string Hash: the system gave no memory for %d MiB; the table keeps its %llu MiB\n", mib,
              (unsigned long long)(tt.count * sizeof(TTSlot) >> 20));
  std::fflush(stdout);
}

static void set_threads(int32_t n, const char*) {
  if (pool_resize(n)) return;
  std::printf("info string Threads: the system started only %d of %d threads\n", pool.size, n);
  std::fflush(stdout);
}

static void set_multi_pv(int32_t n, const char*) { multi_pv = n; }

static void set_own_book(int32_t on, const char*) { own_book = on != 0; }

// The rest of the line is the file name, blanks inside it included. A GUI shows info
// strings to the user, who learns so whether the file was a book.
static void set_book_file(int32_t, const char* path) {
  if (book_load(path))
    std::printf("info string book %s: %d %s\n", path, book_entry_count(), book_entry_count() == 1 ? "entry" : "entries");
  else
    std::printf("info string book %s: not a readable Polyglot book, no book\n", path);
  std::fflush(stdout);
}

static void set_style(int32_t style, const char*) {
  eval_style = style;
  init_eval_tables();
}

static bool blank_text(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0';
}

// An empty value (python-chess clears the option so) or the announced default "<empty>"
// turns the tables off.
static void set_syzygy_path(int32_t, const char* path) {
  if (blank_text(path) || std::strncmp(path, "<empty>", 7) == 0) {
    syzygy_path[0] = '\0';
    if (tb_piece_limit) tb_configure("");
    std::printf("info string Syzygy tables off\n");
  } else {
    tb_clean_path_list(path, syzygy_path, sizeof syzygy_path);
    tb_configure(syzygy_path);
    if (tb_piece_limit)
      std::printf("info string Syzygy tables: %d found in %s, up to %d pieces\n", tb_table_count, syzygy_path,
                  tb_piece_limit);
    else
      std::printf("info string Syzygy tables: none found in %s\n", syzygy_path);
    // One line for a set cut short, however many of its files are.
    if (tb_incomplete_count)
      std::printf("info string Syzygy tables: %d incomplete files skipped, %s the first\n", tb_incomplete_count,
                  tb_first_incomplete);
  }
  std::fflush(stdout);
}

static void set_probe_depth(int32_t depth, const char*) { tb_probe_depth = depth; }

static void set_rule50(int32_t on, const char*) { tb_rule50 = on != 0; }

static void set_show_wdl(int32_t on, const char*) { show_wdl = on != 0; }

// Indexed by the check value: 0 false, 1 true.
static void set_ponder(int32_t on, const char*) { ponder_enabled = on != 0; }

static void set_move_overhead(int32_t ms, const char*) { move_overhead_ms = ms; }

static void clear_hash(int32_t, const char*) { clear_search_tables(); }

static void set_chess960(int32_t on, const char*) { chess960 = on != 0; }

static void set_limit_strength(int32_t on, const char*) { limit_strength = on != 0; }

static void set_elo(int32_t elo, const char*) { level_elo = elo; }

// The rest of the line is the file name, blanks inside it included. One info string line
// says what was loaded, or why the file was refused and which network stays in use.
static void set_eval_file(int32_t, const char* path) {
  // The GUI echoes the announced default back to mean "the built-in one".
  if (*path == '\0' || std::strncmp(path, "<embedded>", 10) == 0) {
    if (nnue_load_embedded())
      std::printf("info string EvalFile: the embedded network is in use\n");
    else
      std::printf("info string EvalFile: the embedded network is damaged; the network in use stays %s\n", nnue_source);
  } else if (const char* why = nnue_load_file(path)) {
    std::printf("info string EvalFile %s refused: the file %s; the network in use stays %s\n", path, why, nnue_source);
  } else {
    std::printf("info string EvalFile %s loaded\n", path);
  }
  std::fflush(stdout);
}

static const char* const CHECK_WORDS[] = {"false", "true", nullptr};
static const char* const STYLE_VARS[] = {"PeSTO", "Linear", "NNUE", nullptr};

// Announced in this order. A GUI shows them as listed, so new options go at the end.
const EngineOption ENGINE_OPTIONS[] = {
    {"Hash", OPTION_SPIN, HASH_DEFAULT_MIB, nullptr, HASH_MIN_MIB, HASH_MAX_MIB, nullptr, set_hash,
     "1..1048576 MiB; setting it empties the table; a size the system refuses keeps the old table and says so "
     "in an `info string`"},
    {"Threads", OPTION_SPIN, THREADS_DEFAULT, nullptr, 1, THREADS_MAX, nullptr, set_threads,
     "1..1024 search threads; `bench`, the developer commands and a strength level search on one"},
    {"MultiPV", OPTION_SPIN, 1, nullptr, 1, MULTI_PV_MAX, nullptr, set_multi_pv, "1..256 principal lines"},
    {"OwnBook", OPTION_CHECK, 0, nullptr, 0, 0, nullptr, set_own_book, "true, false: answer from the opening book"},
    {"BookFile", OPTION_STRING, 0, "champions.bin", 0, 0, nullptr, set_book_file,
     "a Polyglot book file, loaded when the option is set; `OwnBook` decides whether it is played from"},
    {"Style", OPTION_COMBO, STYLE_PESTO, nullptr, 0, 0, STYLE_VARS, set_style,
     "`PeSTO`, `Linear`: the hand-made evaluation's parameter sets; `NNUE`: the network, the strongest"},
    {"SyzygyPath", OPTION_STRING, 0, "<empty>", 0, 0, nullptr, set_syzygy_path,
     "directories holding Syzygy tables, separated by `:` (`;` on Windows); an empty value or `<empty>` turns "
     "the tables off"},
    {"Ponder", OPTION_CHECK, 0, nullptr, 0, 0, nullptr, set_ponder,
     "true, false: `bestmove` also names the expected reply (`ponder <move>`)"},
    // More than any link loses per move; beyond it a fast game would leave nothing to think with.
    {"Move Overhead", OPTION_SPIN, 0, nullptr, 0, MOVE_OVERHEAD_MAX_MS, nullptr, set_move_overhead,
     "0..5000 milliseconds that the interface loses in transit on every move; the clock plan keeps it back for "
     "each move still expected"},
    {"Clear Hash", OPTION_BUTTON, 0, nullptr, 0, 0, nullptr, clear_hash,
     "empties the hash, history, killer and counter-move tables, as `ucinewgame` does, but keeps the position"},
    {"UCI_Chess960", OPTION_CHECK, 0, nullptr, 0, 0, nullptr, set_chess960,
     "true, false: Chess960 castling text (the king takes its own rook) and display; the book is off"},
    {"UCI_LimitStrength", OPTION_CHECK, 0, nullptr, 0, 0, nullptr, set_limit_strength,
     "true, false: play at the strength `UCI_Elo` names instead of at full strength"},
    {"UCI_Elo", OPTION_SPIN, LEVEL_ELO_DEFAULT, nullptr, LEVEL_ELO_MIN, LEVEL_ELO_MAX, nullptr, set_elo,
     "1000..1900: the rating played at while `UCI_LimitStrength` is on"},
    {"EvalFile", OPTION_STRING, 0, "<embedded>", 0, 0, nullptr, set_eval_file,
     "the network file Style `NNUE` evaluates with; `<embedded>` is the one built into the binary"},
    {"UCI_ShowWDL", OPTION_CHECK, 0, nullptr, 0, 0, nullptr, set_show_wdl,
     "true, false: every `info` line with a score also gives `wdl W D L`, the chances of a win, draw and loss "
     "in per mille"},
    {"SyzygyProbeDepth", OPTION_SPIN, 1, nullptr, 1, 100, nullptr, set_probe_depth,
     "1..100: the search probes the tables only where at least this depth remains"},
    {"Syzygy50MoveRule", OPTION_CHECK, 1, nullptr, 0, 0, nullptr, set_rule50,
     "true, false: false counts the wins and losses that the fifty-move rule would spoil as wins and losses"},
};
const int ENGINE_OPTION_COUNT = static_cast<int>(sizeof ENGINE_OPTIONS / sizeof ENGINE_OPTIONS[0]);

static const char* const TYPE_NAMES[] = {"check", "spin", "combo", "button", "string"};

void print_uci_block() {
  std::printf("id name %s\n", ENGINE_NAME);
  std::printf("id author %s\n", ENGINE_AUTHOR);
  for (int i = 0; i < ENGINE_OPTION_COUNT; ++i) {
    const EngineOption& o = ENGINE_OPTIONS[i];
    std::printf("option name %s type %s", o.name, TYPE_NAMES[o.type]);
    switch (o.type) {
      case OPTION_SPIN:
        std::printf(" default %d min %d max %d", o.default_value, o.min, o.max);
        break;
      case OPTION_CHECK:
        std::printf(" default %s", CHECK_WORDS[o.default_value]);
        break;
      case OPTION_COMBO:
        std::printf(" default %s", o.vars[o.default_value]);
        for (const char* const* v = o.vars; *v; ++v) std::printf(" var %s", *v);
        break;
      case OPTION_STRING:
        std::printf(" default %s", o.default_text);
        break;
      case OPTION_BUTTON:
        break;
    }
    std::printf("\n");
  }
  std::printf("uciok\n");
  std::fflush(stdout);
}

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

static const char* skip_blanks(const char* p) {
  while (is_blank(*p)) p++;
  return p;
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

static bool equals_ignoring_case(const char* text, size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (lower(text[i]) != lower(word[i])) return false;
  return true;
}

// The first whole blank-separated word at or after from; a name such as "Clear Hash" or a
// path such as "/books/value.bin" must not end at letters inside a longer word.
static const char* find_word(const char* line, const char* from, const char* word) {
  const size_t n = std::strlen(word);
  for (const char* p = from; (p = std::strstr(p, word)) != nullptr; p += n) {
    const bool starts = p == line || is_blank(p[-1]);
    const bool ends = p[n] == '\0' || is_blank(p[n]);
    if (starts && ends) return p;
  }
  return nullptr;
}

SetoptionFields split_setoption(const char* line) {
  SetoptionFields parts = {nullptr, 0, nullptr};
  const char* name_word = find_word(line, line, "name");
  if (!name_word) return parts;
  const char* name = skip_blanks(name_word + 4);
  const char* value_word = find_word(line, name_word + 4, "value");
  const char* end = value_word ? value_word : name + std::strlen(name);
  while (end > name && is_blank(end[-1])) --end;
  parts.name = name;
  parts.name_length = static_cast<size_t>(end - name);
  if (value_word) parts.value = skip_blanks(value_word + 5);
  return parts;
}

const EngineOption* find_option(const char* name, size_t length) {
  for (int i = 0; i < ENGINE_OPTION_COUNT; ++i)
    if (equals_ignoring_case(name, length, ENGINE_OPTIONS[i].name)) return &ENGINE_OPTIONS[i];
  return nullptr;
}

// Index of the word among words (null-terminated), ignoring case; -1 when absent.
static int word_index(const char* text, size_t length, const char* const* words) {
  for (int i = 0; words[i]; ++i)
    if (equals_ignoring_case(text, length, words[i])) return i;
  return -1;
}

// The number handed to the option's handler; false for a check or combo value that is
// none of the option's words, which leaves the option as it was.
static bool option_number(const EngineOption& o, const char* value, int32_t& number) {
  size_t length = std::strlen(value);
  while (length > 0 && is_blank(value[length - 1])) --length;
  switch (o.type) {
    case OPTION_SPIN: {
      // A value that is no number counts as 0 and so gives the minimum.
      const int32_t n = parse_int(value);
      number = n < o.min ? o.min : (n > o.max ? o.max : n);
      return true;
    }
    case OPTION_CHECK:
      number = word_index(value, length, CHECK_WORDS);
      return number >= 0;
    case OPTION_COMBO:
      number = word_index(value, length, o.vars);
      return number >= 0;
    default:
      number = 0;
      return true;
  }
}

// Only the values: a string option's default names what the engine has before any
// setoption (no book, no tables, the embedded network), which start-up sets up itself, and
// a button does nothing until pressed.
void apply_option_defaults() {
  for (int i = 0; i < ENGINE_OPTION_COUNT; ++i) {
    const EngineOption& o = ENGINE_OPTIONS[i];
    if (o.apply && (o.type == OPTION_SPIN || o.type == OPTION_CHECK || o.type == OPTION_COMBO))
      o.apply(o.default_value, "");
  }
}

void cmd_setoption(const char* line) {
  const SetoptionFields parts = split_setoption(line);
  if (!parts.name) return;
  const EngineOption* o = find_option(parts.name, parts.name_length);
  if (!o || !o->apply) return;
  // A button carries no value; every other option changes only with one.
  if (o->type == OPTION_BUTTON) {
    o->apply(0, "");
    return;
  }
  int32_t number;
  if (!parts.value || !option_number(*o, parts.value, number)) return;
  o->apply(number, parts.value);
}
