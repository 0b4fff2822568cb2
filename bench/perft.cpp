// Perft leaves per second over the six-position suite, the way `perft` counts them.
// Usage: bench_perft [repetitions]
#include <cstdio>
#include <cstdlib>

#include "eval/pst.h"
#include "movegen/attacks.h"
#include "platform/platform.h"
#include "position/position.h"
#include "uci/engine_setup.h"
#include "tools/perft.h"

// Each repetition walks the whole suite on one reused Position, timing every case and checking its
// leaf count. A mismatch is only marked in the output; the exit status stays 0.
int main(int argc, char** argv) {
  int reps = argc > 1 ? std::atoi(argv[1]) : 1;
  // Text that atoi cannot parse gives 0, so it also runs once.
  if (reps < 1) reps = 1;
  engine_setup();
  static Position pos;
  double best = 0;
  for (int r = 0; r < reps; ++r) {
    uint64_t leaves = 0;
    uint64_t t0 = now_ms();
    for (const PerftCase& c : PERFT_SUITE) {
      set_fen(pos, c.fen);
      uint64_t t = now_ms();
      uint64_t n = perft(pos, c.depth);
      uint64_t ms = now_ms() - t;
      leaves += n;
      // Leaves / 1000 / ms is millions per second: 5,000,000 in 50 ms prints 100.0. A 0 ms reading
      // prints 0.0 instead of dividing by zero.
      std::printf("%-18s %11llu leaves %6llu ms %7.1f M/s%s\n", c.label, static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(ms), ms ? n / 1000.0 / ms : 0.0, n == c.expected ? "" : "  WRONG");
    }
    // Spans position setup and printing too, unlike the per-case times.
    uint64_t ms = now_ms() - t0;
    double rate = ms ? leaves / 1000.0 / ms : 0.0;
    if (rate > best) best = rate;
    std::printf("suite              %11llu leaves %6llu ms %7.1f M/s\n\n", static_cast<unsigned long long>(leaves),
                static_cast<unsigned long long>(ms), rate);
  }
  std::printf("best: %.1f million leaves per second\n", best);
  return 0;
}
