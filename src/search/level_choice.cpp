// What a level plays: a root freed of one-move blunders, then a weighted draw among the
// lines its search found, or now and then a move chosen at a glance.
#include <cmath>

#include "eval/eval.h"
#include "movegen/legal_count.h"
#include "search/level.h"
#include "search/random.h"
#include "search/search.h"

namespace {

// The side to move is checkmated. Known without the search: at a small depth, or with
// its quiet moves pruned, the search can miss a mate one move away.
bool mated(Position& pos) { return in_check(pos) && count_legal_moves(pos) == 0; }

bool mates_at_once(Position& pos, Move m) {
  make_move(pos, m);
  const bool mate = mated(pos);
  unmake_move(pos, m);
  return mate;
}

bool allows_mate_at_once(Position& pos, Move m) {
  make_move(pos, m);
  MoveList replies;
  generate_legal_moves(pos, replies);
  bool mate = false;
  for (int i = 0; i < replies.count && !mate; ++i) mate = mates_at_once(pos, replies.moves[i]);
  unmake_move(pos, m);
  return mate;
}

// Keeps the moves of allowed that pass the test, moving the others to the exclusion list;
// a test that no move passes, or every move, changes nothing.
int keep_moves(Position& pos, MoveList& allowed, int excluded, bool (*test)(Position&, Move), bool wanted) {
  MoveList kept, dropped;
  kept.count = dropped.count = 0;
  for (int i = 0; i < allowed.count; ++i) {
    MoveList& to = test(pos, allowed.moves[i]) == wanted ? kept : dropped;
    to.moves[to.count++] = allowed.moves[i];
  }
  if (kept.count == 0 || dropped.count == 0) return excluded;
  for (int i = 0; i < dropped.count; ++i) root_exclusion.moves[excluded++] = dropped.moves[i];
  allowed = kept;
  return excluded;
}

// Index of one of count weighted choices, each chosen in proportion to its weight.
int weighted_draw(const double* weight, int count, int fallback) {
  double total = 0;
  for (int i = 0; i < count; ++i) total += weight[i];
  double r = random_unit() * total;
  for (int i = 0; i < count; ++i) {
    r -= weight[i];
    if (r < 0) return i;
  }
  return fallback;  // rounding left r at 0 or above
}

// Quiet moves a glance cannot tell apart by more than this are taken about equally often;
// a capture that looks a piece up is taken nearly always.
constexpr double GLANCE_SPREAD = 60;

}  // namespace

bool level_lapses(const StrengthLevel& level) { return random_unit() * 1000 < level.blunder; }

Move level_glance_move(Position& pos, const MoveList& allowed, int32_t& score) {
  int32_t looks[MAX_MOVES];
  int top = 0;
  for (int i = 0; i < allowed.count; ++i) {
    // From scratch: outside the search no accumulator stack follows these moves.
    make_move(pos, allowed.moves[i]);
    looks[i] = -compute_evaluation(pos);
    unmake_move(pos, allowed.moves[i]);
    if (looks[i] > looks[top]) top = i;
  }
  double weight[MAX_MOVES];
  for (int i = 0; i < allowed.count; ++i) weight[i] = std::exp((looks[i] - looks[top]) / GLANCE_SPREAD);
  const int k = weighted_draw(weight, allowed.count, top);
  score = looks[k];
  return allowed.moves[k];
}

int level_screen_root(Position& pos, MoveList& allowed, int excluded) {
  const int before = excluded;
  excluded = keep_moves(pos, allowed, excluded, mates_at_once, true);
  if (excluded != before) return excluded;
  return keep_moves(pos, allowed, excluded, allows_mate_at_once, false);
}

int level_choose_line(const RootLine* lines, int count, const StrengthLevel& level) {
  int top = 0;
  for (int i = 1; i < count; ++i)
    if (lines[i].score > lines[top].score) top = i;
  const int32_t best = lines[top].score;
  // Weights exp(-gap / spread): a mate or a table win over plain centipawns leaves the
  // others no weight at all.
  double weight[MAX_LINES];
  for (int i = 0; i < count; ++i) weight[i] = std::exp(-static_cast<double>(best - lines[i].score) / level.spread);
  return weighted_draw(weight, count, top);
}
