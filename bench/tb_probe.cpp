// The cost of one tablebase WDL probe. Random legal positions of a few materials, probed
// over and over once their table pages are in memory, spread the reads over the tables as
// a search does; one position probed again and again shows the prober's own work with
// everything in cache. Prints the best of several rounds in nanoseconds per probe.
// Usage: bench_tb_probe [syzygy directory] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "movegen/attacks.h"
#include "position/position.h"
#include "uci/engine_setup.h"
#include "tablebase/tablebase.h"

namespace {

constexpr int POSITIONS_PER_GROUP = 4000;
constexpr int PROBES_PER_ROUND = 100000;

struct Group {
  const char* label;
  const char* materials[3];  // white pieces "v" black pieces, kings first
};

const Group GROUPS[] = {
    {"3 pieces", {"KQvK", "KRvK", "KPvK"}},
    {"4 pieces", {"KQvKR", "KRvKP", "KPvKP"}},
    {"5 pieces", {"KQRvKR", "KQRvKP", "KQQvKP"}},
};

Position positions[POSITIONS_PER_GROUP];

// A FEN with the material's pieces on random distinct squares (pawns on ranks 2 to 7) and
// a random side to move; the adapter's probe itself rejects illegal placements.
std::string random_fen(const char* material) {
  char board[64];
  for (char& c : board) c = '.';
  bool white = true;
  for (const char* p = material; *p; ++p) {
    if (*p == 'v') {
      white = false;
      continue;
    }
    int sq;
    do {
      sq = std::rand() % 64;
    } while (board[sq] != '.' || (*p == 'P' && (sq < 8 || sq >= 56)));
    board[sq] = white ? *p : static_cast<char>(*p - 'A' + 'a');
  }
  char placement[FEN_PLACEMENT_SIZE];
  fen_placement(board, placement);
  std::string fen = placement;
  fen += std::rand() % 2 ? " w - - 0 1" : " b - - 0 1";
  return fen;
}

int fill_group(const Group& g) {
  int n = 0, tries = 0;
  while (n < POSITIONS_PER_GROUP && tries++ < 50 * POSITIONS_PER_GROUP) {
    set_fen(positions[n], random_fen(g.materials[n % 3]).c_str());
    int wdl;
    if (tb_probe_wdl(positions[n], &wdl)) ++n;
  }
  return n;
}

// Best of the rounds over the first n positions.
void report(const char* label, int n, int rounds) {
  const int passes = PROBES_PER_ROUND / n;
  double best = 1e30;
  long checksum = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass)
      for (int i = 0; i < n; ++i) {
        int wdl = 0;
        tb_probe_wdl(positions[i], &wdl);
        checksum += wdl;
      }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (ns < best) best = ns;
  }
  // The checksum of the answers lets two builds show that they agree, not only their speed.
  std::printf("WDL probe, %s: %.1f ns (%d positions, best of %d rounds, checksum %ld)\n", label,
              best / (static_cast<double>(n) * passes), n, rounds, checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const char* tables = argc > 1 ? argv[1] : "../shared/syzygy";
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  engine_setup();
  tb_configure(tables);
  if (tb_piece_limit < 5) {
    std::fprintf(stderr, "bench_tb_probe: no 5-piece tables in %s\n", tables);
    return 1;
  }
  std::srand(8);
  for (const Group& g : GROUPS) {
    int n = fill_group(g);
    report(g.label, n, rounds);
  }
  set_fen(positions[0], "8/8/8/3k4/8/6r1/2K1Q3/R7 w - - 0 1");
  report("5 pieces, one position", 1, rounds);
  return 0;
}
