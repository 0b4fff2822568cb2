// Evaluation speed: evaluations per second over a fixed position set, computed from the
// terms with the pawn cache warm and cold, and served by the evaluation cache; the
// network's evaluations from scratch and after one move's update of the accumulators, as
// the search makes them; and the time the KPK bitbase takes to build.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "nnue/kernels.h"
#include "nnue/nnue.h"
#include "position/position.h"
#include "uci/engine_setup.h"
#include "search/search_moves.h"

namespace {

constexpr int SET_SIZE = 2000;
constexpr int ROUNDS = 200;

const char* SEED_FENS[] = {
    START_FEN,
    "r1bq1rk1/ppp2ppp/2n2n2/2bpp3/2BPP3/2N2N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

Position positions[SET_SIZE];

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Random games from the seed positions give a spread of openings, middle games and endings.
void build_set() {
  static Position game;
  std::srand(2024);
  int n = 0;
  while (n < SET_SIZE) {
    set_fen(game, SEED_FENS[n % (sizeof SEED_FENS / sizeof SEED_FENS[0])]);
    for (int ply = 0; ply < 80 && n < SET_SIZE; ++ply) {
      MoveList list;
      generate_legal_moves(game, list);
      if (list.count == 0) break;
      make_move(game, list.moves[std::rand() % list.count]);
      if (ply % 4 == 3) {
        positions[n] = game;
        positions[n].history_len = 0;
        ++n;
      }
    }
  }
}

}  // namespace

int main() {
  engine_setup();

  auto start = std::chrono::steady_clock::now();
  kpk_init();
  std::printf("kpk_init: %.1f ms\n", seconds_since(start) * 1000.0);

  build_set();
  long long checksum = 0;
  static EvalState caches;

  start = std::chrono::steady_clock::now();
  for (int r = 0; r < ROUNDS; ++r) {
    for (const Position& pos : positions) checksum += compute_evaluation(pos, caches);
  }
  double warm = seconds_since(start);
  std::printf("evaluate, pawn cache warm: %.0f evals/s (%d evals)\n", ROUNDS * SET_SIZE / warm, ROUNDS * SET_SIZE);

  start = std::chrono::steady_clock::now();
  for (int r = 0; r < ROUNDS; ++r) {
    for (const Position& pos : positions) {
      // Spoil the one slot this position reads so that every call recomputes its pawns.
      caches.pawns[pos.pawn_key & (PAWN_HASH_SIZE - 1)].key = ~pos.pawn_key;
      checksum += compute_evaluation(pos, caches);
    }
  }
  double cold = seconds_since(start);
  std::printf("evaluate, pawn cache cold: %.0f evals/s (%d evals)\n", ROUNDS * SET_SIZE / cold, ROUNDS * SET_SIZE);

  // The set is smaller than the cache, so after the first round nearly every call is a hit.
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < ROUNDS; ++r) {
    for (const Position& pos : positions) checksum += evaluate(pos, caches);
  }
  double cached = seconds_since(start);
  std::printf("evaluate, served by the evaluation cache: %.0f evals/s (%d evals)\n", ROUNDS * SET_SIZE / cached,
              ROUNDS * SET_SIZE);

  nnue_load_embedded();
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < ROUNDS; ++r) {
    for (const Position& pos : positions) checksum += nnue_evaluate_full(pos);
  }
  const double full = seconds_since(start);
  std::printf("network (%s kernels), from scratch: %.0f evals/s (%d evals)\n", NNUE_KERNELS, ROUNDS * SET_SIZE / full,
              ROUNDS * SET_SIZE);

  // Each legal move of each position made, evaluated and taken back through the search's
  // stack: the root's refresh is paid once per position and spread over its moves.
  eval_style = STYLE_NNUE;
  init_eval_tables();
  static Position pos;
  long long evals = 0;
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < ROUNDS / 10; ++r) {
    for (const Position& p : positions) {
      pos = p;
      AccumulatorStack& stack = caches.nnue;
      stack.top = 0;
      checksum += nnue_evaluate(stack, pos);
      MoveList list;
      generate_legal_moves(pos, list);
      for (int i = 0; i < list.count; ++i) {
        search_make(pos, stack, list.moves[i]);
        checksum += nnue_evaluate(stack, pos);
        search_unmake(pos, stack, list.moves[i]);
      }
      evals += list.count;
    }
  }
  const double updated = seconds_since(start);
  std::printf("network, after one move's update (make, evaluate, unmake): %.0f evals/s (%lld evals)\n",
              static_cast<double>(evals) / updated, evals);

  std::printf("checksum: %lld\n", checksum);
  return 0;
}
