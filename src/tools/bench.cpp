// The benchmark: every position starts from cleared tables, so the node total depends only
// on the depth, the options and the code.
#include "tools/bench.h"

#include <cstdio>

#include "platform/platform.h"
#include "position/position.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"

const char* const BENCH_FENS[BENCH_POSITION_COUNT] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
};

static uint64_t search_positions(int depth, bool quiet) {
  uint64_t total = 0;
  // The benchmark's own position and search, which reads no input: the command loop's
  // stay as they are, and a stop or quit typed behind it waits for the loop.
  static Position pos;
  static SharedSearch search;
  for (const char* fen : BENCH_FENS) {
    set_fen(pos, fen);
    history_clear(main_thread().history);
    tt_clear();
    SearchLimits limits = {};
    limits.depth = depth;
    limits.leave_input = 1;
    limits.quiet = quiet;
    // One thread whatever the Threads option says: the node count is the signature.
    run_search(search, pos, limits, 1);
    total += search.state.nodes;
  }
  return total;
}

// No prefault: nothing is timed, and the data generator replaces the table right after.
uint64_t bench_nodes(int depth) { return search_positions(depth, true); }

void run_bench(int depth) {
  // The table's first-use cost is the allocation's, not the search's: pay it before timing.
  pool_prefault_table();
  const uint64_t t0 = now_ms();
  const uint64_t total = search_positions(depth, false);
  const int64_t elapsed = static_cast<int64_t>(now_ms() - t0);
  const uint64_t nps = elapsed > 0 ? total * 1000 / static_cast<uint64_t>(elapsed) : 0;
  std::printf("\n=== Bench ===\n");
  std::printf("Depth   : %d\n", depth);
  std::printf("Nodes   : %llu\n", (unsigned long long)total);
  std::printf("Time    : %lld ms\n", (long long)elapsed);
  std::printf("NPS     : %llu\n", (unsigned long long)nps);
  std::fflush(stdout);
}
