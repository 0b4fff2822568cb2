#include "tools/perft.h"

#include <cstdio>

#include "movegen/legal_count.h"
#include "movegen/movegen.h"

const PerftCase PERFT_SUITE[PERFT_SUITE_SIZE] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609, "startpos depth 5"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690, "kiwipete depth 5"},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083, "pos3 depth 6"},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292, "pos4 depth 5"},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194, "pos5 depth 5"},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/p1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5, 180719404, "pos6 depth 5"},
};

namespace {

// The reference tree: every move of every ply made, tested and taken back.
uint64_t made_tree(Position& pos, int depth) {
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  uint64_t nodes = 0;
  for (Move* m = moves; m < end; ++m) {
    make_move(pos, *m);
    if (mover_king_safe(pos)) nodes += depth == 1 ? 1 : made_tree(pos, depth - 1);
    unmake_move(pos, *m);
  }
  return nodes;
}

// The last ply is counted without making its moves, and above it the legality test is
// spared wherever the checks and pins show that a move cannot expose the king.
// A divide asked with a stop check: polled every few thousand inner nodes, so that a
// depth of hours (or of ever) ends on stop or quit.
bool (*stop_check)() = nullptr;
uint32_t polls_until_check = 0;
bool stopped = false;
constexpr uint32_t PERFT_CHECK_INTERVAL = 1 << 14;

uint64_t counted_tree(Position& pos, int depth) {
  if (depth == 1) return static_cast<uint64_t>(count_legal_moves(pos));
  if (stop_check) {
    if (stopped) return 0;
    if (++polls_until_check >= PERFT_CHECK_INTERVAL) {
      polls_until_check = 0;
      stopped = stop_check();
      if (stopped) return 0;
    }
  }
  // The legality test rejects every move of a side without a king.
  if (!pos.pieces[make_piece(pos.side, KING)]) return 0;
  const KingGuard guard = king_guard(pos);
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  uint64_t nodes = 0;
  for (Move* m = moves; m < end; ++m) {
    make_move(pos, *m);
    if (surely_legal(guard, *m) || mover_king_safe(pos)) nodes += counted_tree(pos, depth - 1);
    unmake_move(pos, *m);
  }
  return nodes;
}

// Each ply of the tree takes one history entry.
int clamp_depth(const Position& pos, int depth) {
  int room = MAX_HISTORY - pos.history_len;
  return depth < room ? depth : room;
}

}  // namespace

uint64_t perft(Position& pos, int depth) {
  depth = clamp_depth(pos, depth);
  return depth <= 0 ? 1 : counted_tree(pos, depth);
}

uint64_t perft_by_making(Position& pos, int depth) {
  depth = clamp_depth(pos, depth);
  return depth <= 0 ? 1 : made_tree(pos, depth);
}

void perft_divide(Position& pos, int depth, bool (*should_stop)()) {
  depth = clamp_depth(pos, depth);
  stop_check = should_stop;
  stopped = false;
  polls_until_check = 0;
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  uint64_t total = 0;
  for (Move* m = moves; m < end && !stopped; ++m) {
    make_move(pos, *m);
    if (mover_king_safe(pos)) {
      uint64_t n = depth > 1 ? counted_tree(pos, depth - 1) : 1;
      if (!stopped) std::printf("%s: %llu\n", move_to_uci(pos, *m), static_cast<unsigned long long>(n));
      total += n;
    }
    unmake_move(pos, *m);
  }
  stop_check = nullptr;
  // A total of a tree counted in part would pass for a wrong count.
  if (stopped)
    std::printf("info string perft stopped: the moves above are counted in full, the others not\n");
  else
    std::printf("Total: %llu\n", static_cast<unsigned long long>(total));
  std::fflush(stdout);
}

int perft_suite() {
  static Position pos;  // the record with its history is too large for a small stack
  std::printf("Running perft test suite (%d positions)...\n\n", PERFT_SUITE_SIZE);
  int passed = 0;
  for (const PerftCase& c : PERFT_SUITE) {
    set_fen(pos, c.fen);
    uint64_t n = perft(pos, c.depth);
    bool ok = n == c.expected;
    passed += ok;
    std::printf("[%s] %s  got %llu  expected %llu\n", ok ? "PASS" : "FAIL", c.label, static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(c.expected));
  }
  std::printf("\n%d/%d passed\n", passed, PERFT_SUITE_SIZE);
  std::fflush(stdout);
  return passed;
}
