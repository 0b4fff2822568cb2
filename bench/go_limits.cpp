// What the go words that GUIs add cost a normal search: the benchmark positions searched to
// a fixed depth plainly and with each word that leaves the tree unchanged (searchmoves
// listing every legal move, a mate limit no position reaches, ponder ended by a ponderhit
// waiting in the input), alternately in one run so that every variant sees the same load.
//
//   bench_go_limits [depth] [rounds]
//
// Prints, per variant, the median time ratio against the plain search of the same round,
// and fails when a variant searched a different number of nodes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eval/endgame.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "uci/engine_setup.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tools/bench.h"
#include "uci/input.h"
#include "../tests/uci/stdin_pipe.h"

namespace {

enum Variant { PLAIN, SEARCHMOVES, MATE, PONDER, VARIANT_COUNT };
const char* const VARIANT_NAMES[VARIANT_COUNT] = {"plain", "searchmoves (all moves)", "mate 60", "ponder + ponderhit"};

StdinPipe input;

SearchLimits limits_for(Variant v, Position& pos, int depth) {
  SearchLimits l;
  std::memset(&l, 0, sizeof l);
  l.depth = depth;
  if (v == SEARCHMOVES) {
    MoveList legal;
    generate_legal_moves(pos, legal);
    for (int i = 0; i < legal.count; ++i) l.searchmoves[l.searchmove_count++] = legal.moves[i];
  }
  if (v == MATE) l.mate = 60;
  if (v == PONDER) {
    l.ponder = 1;
    // Seen at the first poll; the search then goes on to its depth and answers.
    stdin_pipe_write(input, "ponderhit\n");
  }
  return l;
}

// Seconds and nodes of the five positions from cleared tables, as the benchmark runs them.
double run_variant(Variant v, int depth, uint64_t& nodes) {
  static Position pos;
  // Reads standard input as the command loop's search does, for the ponderhit.
  static SharedSearch search;
  search.input = COMMAND_INPUT;
  nodes = 0;
  double seconds = 0;
  for (const char* fen : BENCH_FENS) {
    set_fen(pos, fen);
    history_clear(main_thread().history);
    tt_clear();
    const SearchLimits limits = limits_for(v, pos, depth);
    const auto t0 = std::chrono::steady_clock::now();
    run_search(search, pos, limits);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    nodes += search.state.nodes;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  engine_setup();
  tt_resize(64);
  // The poller reads a pipe that only this program writes to.
  input = stdin_pipe_open();
  if (input.writer < 0) return 1;
  const int figures = stdout_to_null();

  std::vector<double> ratios[VARIANT_COUNT];
  uint64_t plain_nodes = 0;
  bool same_tree = true;
  for (int r = 0; r < rounds; ++r) {
    double plain = 0;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
      uint64_t nodes;
      const double s = run_variant(static_cast<Variant>(v), depth, nodes);
      if (v == PLAIN) {
        plain = s;
        plain_nodes = nodes;
      } else {
        ratios[v].push_back(s / plain);
        same_tree = same_tree && nodes == plain_nodes;
      }
    }
  }
  std::fflush(stdout);
  dup2(figures, 1);
  std::printf("go words on a normal search: depth %d, %d rounds, %llu nodes per round\n", depth, rounds,
              static_cast<unsigned long long>(plain_nodes));
  for (int v = 1; v < VARIANT_COUNT; ++v) {
    std::sort(ratios[v].begin(), ratios[v].end());
    std::printf("  %-26s time / plain: median %.3f (min %.3f, max %.3f)\n", VARIANT_NAMES[v],
                ratios[v][ratios[v].size() / 2], ratios[v].front(), ratios[v].back());
  }
  if (!same_tree) {
    std::printf("FAIL: a variant searched a different tree\n");
    return 1;
  }
  return 0;
}
