#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "eval/pst.h"
#include "search/new_game.h"
#include "search/pool.h"
#include "search/random.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tools/bench.h"
#include "tools/perft.h"
#include "uci/input.h"
#include "uci/uci.h"

void refresh_pst_total(Position& pos) {
  Score total = 0;
  for (int sq = 0; sq < 64; sq++) {
    int code = pos.board[sq];
    if (code >= 0 && code < NO_PIECE) total += pst_score[code][sq];
  }
  pos.pst_total = total;
}

// The number after the five letters of "perft" or "bench"; a missing or non-positive one
// gives the command's default.
static int depth_argument(const char* line, int fallback) {
  size_t len = std::strlen(line);
  int n = parse_int(line + (len < 5 ? len : 5));
  return n <= 0 ? fallback : n;
}

static void run_uci(const char*, Position&) { print_uci_block(); }
// isready is the GUI's wait for one-time work, such as the first use of a new table.
static void run_isready(const char*, Position&) {
  pool_prefault_table();
  std::printf("readyok\n");
  std::fflush(stdout);
}
static void run_newgame(const char*, Position& pos) { new_game(pos); }
static void run_position(const char* line, Position& pos) { cmd_position(line, pos); }
static void run_go(const char* line, Position& pos) { cmd_go(line, pos); }
static void run_stop(const char*, Position&) { command_search().state.stop = true; }
// A Style change rebuilds the tables under the current position, whose running score must
// then be summed again for make and unmake to keep it exact.
static void run_setoption(const char* line, Position& pos) {
  cmd_setoption(line);
  refresh_pst_total(pos);
}
static void run_display(const char*, Position& pos) { cmd_display(pos); }
static void run_perft_suite(const char*, Position&) { perft_suite(); }
static void run_perft(const char* line, Position& pos) {
  perft_divide(pos, depth_argument(line, DEFAULT_PERFT_DEPTH), input_holds_stop);
}
static void run_bench_command(const char* line, Position&) { run_bench(depth_argument(line, DEFAULT_BENCH_DEPTH)); }
static void run_eval(const char*, Position& pos) { eval_trace(pos, main_thread().eval); }
static void run_dupcheck(const char*, Position& pos) { cmd_dupcheck(pos); }
static void run_illegalcheck(const char*, Position& pos) { cmd_illegalcheck(pos); }
// A test replays a level's choices from a known seed; there is no option for it, since a
// player has no use for a level that always answers alike.
static void run_seed(const char* line, Position&) {
  size_t len = std::strlen(line);
  random_seed(static_cast<uint64_t>(static_cast<uint32_t>(parse_int(line + (len < 4 ? len : 4)))));
}

struct CommandEntry {
  const char* word;
  bool exact;  // the whole line is the word; otherwise the line begins with it
  void (*run)(const char* line, Position& pos);
};

// Tried in this order, first match wins: "perfttest" must precede the "perft" prefix.
static const CommandEntry COMMANDS[] = {
    {"uci", true, run_uci},
    {"isready", true, run_isready},
    {"ucinewgame", true, run_newgame},
    {"position", false, run_position},
    {"go", false, run_go},
    {"stop", true, run_stop},
    {"setoption", false, run_setoption},
    {"d", true, run_display},
    {"perfttest", true, run_perft_suite},
    {"perft", false, run_perft},
    {"bench", false, run_bench_command},
    {"eval", true, run_eval},
    {"dupcheck", true, run_dupcheck},
    {"illegalcheck", true, run_illegalcheck},
    {"seed", false, run_seed},
};

void handle_command(const char* line, Position& pos) {
  for (const CommandEntry& c : COMMANDS) {
    bool hit = c.exact ? std::strcmp(line, c.word) == 0 : std::strncmp(line, c.word, std::strlen(c.word)) == 0;
    if (!hit) continue;
    c.run(line, pos);
    return;
  }
}
