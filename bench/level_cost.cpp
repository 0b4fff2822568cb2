// What a strength level costs: the root screen against mates in one and the glance of a
// lapse, timed on the benchmark positions, and one move of each level (from cleared tables, with a long clock
// so that only the level's own limits end it) in nodes and milliseconds.
//
//   bench_level_cost [rounds]
//
// The screen runs once per move, before the search, and the glance after it on a lapse;
// their time is what a level adds to a move beyond the search it asks for.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "eval/endgame.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "uci/engine_setup.h"
#include "ordering/history.h"
#include "search/level.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/random.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tools/bench.h"
#include "uci/input.h"
#include "../tests/uci/stdin_pipe.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Microseconds per screened root, the median of the rounds.
double screen_micros(int rounds) {
  static Position pos;
  std::vector<double> per_root;
  const int reps = 200;
  static RootExclusion exclusion;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* fen : BENCH_FENS) {
      set_fen(pos, fen);
      MoveList legal;
      generate_legal_moves(pos, legal);
      for (int i = 0; i < reps; ++i) {
        MoveList allowed = legal;
        level_screen_root(pos, allowed, exclusion, 0);
      }
    }
    per_root.push_back(seconds_since(t0) * 1e6 / (reps * BENCH_POSITION_COUNT));
  }
  std::sort(per_root.begin(), per_root.end());
  return per_root[per_root.size() / 2];
}

// Microseconds per glance over a root's moves (a level's lapse), the median of the rounds.
double glance_micros(int rounds) {
  static Position pos;
  std::vector<double> per_root;
  for (int r = 0; r < rounds; ++r) {
    double seconds = 0;
    for (const char* fen : BENCH_FENS) {
      set_fen(pos, fen);
      MoveList legal;
      generate_legal_moves(pos, legal);
      if (legal.count == 0) continue;
      int32_t score = 0;
      const auto t0 = std::chrono::steady_clock::now();
      level_glance_move(pos, legal, main_thread().eval, score);
      seconds += seconds_since(t0);
    }
    per_root.push_back(seconds * 1e6 / BENCH_POSITION_COUNT);
  }
  std::sort(per_root.begin(), per_root.end());
  return per_root[per_root.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  engine_setup();
  tt_resize(16);
  StdinPipe input = stdin_pipe_open();
  if (input.writer < 0) return 1;
  const int figures = stdout_to_null();

  const double screen = screen_micros(rounds);
  const double glance = glance_micros(rounds);

  struct Row {
    int elo;
    double nodes, ms;
  } rows[(LEVEL_ELO_MAX - LEVEL_ELO_MIN) / 200 + 1];
  int row_count = 0;
  static Position pos;
  static SharedSearch search;
  search.input = COMMAND_INPUT;
  limit_strength = true;
  random_seed(1);
  for (int elo = LEVEL_ELO_MIN; elo <= LEVEL_ELO_MAX; elo += 200) {
    level_elo = elo;
    uint64_t nodes = 0;
    double seconds = 0;
    for (int r = 0; r < rounds; ++r) {
      for (const char* fen : BENCH_FENS) {
        set_fen(pos, fen);
        history_clear(main_thread().history);
        tt_clear();
        SearchLimits go = {};
        go.wtime = go.btime = 3600000;
        const auto t0 = std::chrono::steady_clock::now();
        run_search(search, pos, go);
        seconds += seconds_since(t0);
        nodes += search.state.nodes;
      }
    }
    const double moves = static_cast<double>(rounds) * BENCH_POSITION_COUNT;
    rows[row_count++] = {elo, nodes / moves, seconds * 1000 / moves};
  }
  std::fflush(stdout);
  dup2(figures, 1);
  std::printf("root screen against mates in one: %.1f us per move (median of %d rounds)\n", screen, rounds);
  std::printf("a lapse's glance over the root moves: %.1f us per move (median of %d rounds)\n", glance, rounds);
  std::printf("one move per level, benchmark positions, %d rounds:\n", rounds);
  for (int i = 0; i < row_count; ++i)
    std::printf("  UCI_Elo %d: %8.0f nodes %7.1f ms\n", rows[i].elo, rows[i].nodes, rows[i].ms);
  return 0;
}
