// Quiescence: stand pat on the static evaluation, then only captures and promotions that
// do not lose material, best exchange first.
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "ordering/picker.h"
#include "ordering/see.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/search.h"
#include "search/search_moves.h"
#include "search/thread.h"
#include "search/tt.h"

// Below every exchange value, and far enough from the type's end that no sum overflows.
constexpr int32_t SEE_NEVER_SEARCHED = INT32_MIN / 2;

int quiescence(SharedSearch& shared, SearchThread& t, SearchFrame* frame, int alpha, int beta, int ply) {
  Position& pos = t.pos;
  frame->pv_length = 0;
  if (search_stopped(shared)) return 0;
  const uint64_t count = t.nodes.load(std::memory_order_relaxed) + 1;
  t.nodes.store(count, std::memory_order_relaxed);
  // The clock and the input are due here as often as in the node above: most nodes of a
  // search are these. A helper's threshold is never reached.
  if (count >= t.next_poll) poll_limits(shared, t, count);
  if (ply > t.seldepth) t.seldepth = ply;

  const PreviousMove prev = previous_move(frame, pos);
  const int stand_pat = corrected_eval(t.history, pos, evaluate(pos, t.eval), prev.piece, prev.to);
  if (ply >= MAX_PLY) return stand_pat;
  if (stand_pat >= beta) return stand_pat;
  if (stand_pat > alpha) alpha = stand_pat;

  TTEntry tte;
  if (tt_probe(pos.key, ply, tte) && tt_cuts(tte, alpha, beta)) return tte.score;

  Move moves[MAX_MOVES];
  int32_t values[MAX_MOVES];
  const int n = static_cast<int>(generate_tactical_moves(pos, moves) - moves);
  // A move is searched only if its exchange value reaches this least gain (see the loop), and
  // alpha only rises, so a move whose exchange cannot reach it now never will: it gets a
  // value below every real one instead of an exchange evaluation. That changes no choice:
  // such an entry is only ever the best left when all that is left fails the test anyway.
  // alpha >= stand_pat here, so the difference cannot overflow.
  const int32_t delta_margin = search_params.qs_delta_margin;
  const int32_t needed = alpha - stand_pat - delta_margin;
  const int32_t least_gain = needed > 0 ? needed : 0;
  for (int i = 0; i < n; ++i)
    values[i] = see_bound(pos, moves[i]) < least_gain ? SEE_NEVER_SEARCHED : see(pos, moves[i]);

  int best_score = stand_pat;
  Move best_move = MOVE_NONE;
  int bound = BOUND_UPPER;
  for (int k = 0; k < n; ++k) {
    const int i = pick_best(values, k, n);
    const Move m = moves[i];
    const int32_t v = values[i];
    moves[i] = moves[k];
    values[i] = values[k];
    moves[k] = m;
    values[k] = v;

    // Taken in falling exchange order and alpha only rises, so once a move fails one of
    // these tests every later move fails it too.
    if (v < 0 || stand_pat + delta_margin + v < alpha) break;

    search_make(pos, t.eval.nnue, m);
    // Requested before the legality test, which then runs while the slots are fetched.
    tt_prefetch(pos.key);
    evaluation_prefetch(pos, t.eval);
    if (!mover_king_safe(pos)) {
      search_unmake(pos, t.eval.nnue, m);
      continue;
    }
    frame->current_move = m;
    const int score = -quiescence(shared, t, frame + 1, -beta, -alpha, ply + 1);
    search_unmake(pos, t.eval.nnue, m);
    if (search_stopped(shared)) return 0;

    if (score > best_score) {
      best_score = score;
      best_move = m;
      if (score > alpha) {
        int len = frame[1].pv_length;
        if (len > MAX_PLY - 1) len = MAX_PLY - 1;
        frame->pv[0] = m;
        std::memcpy(frame->pv + 1, frame[1].pv, sizeof(Move) * len);
        frame->pv_length = len + 1;
        alpha = score;
        if (score >= beta) {
          bound = BOUND_LOWER;
          break;
        }
      }
    }
  }
  if (bound != BOUND_LOWER) bound = best_score > stand_pat ? BOUND_EXACT : BOUND_UPPER;
  // Depth 0 makes tt_store's replacement test the quiescence one: a deeper entry of
  // another position from this search is kept.
  tt_store(pos.key, best_score, bound, 0, best_move, ply);
  return best_score;
}
