// The alpha-beta node procedure: draws, table and tablebase cut-offs, static pruning,
// the staged move loop with extensions, pruning and late-move reductions.
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "ordering/picker.h"
#include "ordering/see.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/pool.h"
#include "search/report.h"
#include "search/search.h"
#include "search/search_moves.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

// The main thread's look at the go nodes limit, which counts the nodes of every thread.
// The others search at about its pace, so it looks again once it has done its own share
// of what is left, and at the latest after POLL_INTERVAL nodes, in case they run ahead:
// one thread stops at exactly the limit, many overshoot it by a few nodes each.
__attribute__((noinline)) static void check_node_limit(SharedSearch& shared, SearchThread& t, uint64_t own) {
  const int threads = shared.plan.threads;
  const uint64_t total = threads > 1 ? pool_nodes(threads) : own;
  const uint64_t limit = shared.budget.node_limit;
  if (total >= limit) {
    shared.state.stop = true;
    return;
  }
  const uint64_t share = (limit - total) / static_cast<uint64_t>(threads);
  t.node_check = own + (share < 1 ? 1 : share > POLL_INTERVAL ? POLL_INTERVAL : share);
}

// Only the main thread watches the limits and the input, and never in the first iteration,
// so that every search has a depth-1 result to report. The node limit is a plain compare
// at every node, so a go nodes search ends close to it.
static inline void count_node(SharedSearch& shared, SearchThread& t) {
  const uint64_t n = t.nodes.load(std::memory_order_relaxed) + 1;
  t.nodes.store(n, std::memory_order_relaxed);
  if (t.index != 0 || t.root_depth < 2) return;
  if (n >= t.node_check) check_node_limit(shared, t, n);
  if (n >= t.next_poll) poll_limits(shared, t, n);
}

// Same side to move, within the plies since the last capture or pawn move; once is enough.
static bool is_repetition(const Position& pos) {
  const int h = pos.history_len;
  const int oldest = h - pos.halfmove_clock;
  for (int i = h - 2; i >= oldest && i >= 0; i -= 2)
    if (pos.history[i].key == pos.key) return true;
  return false;
}

// A lone minor piece or bare kings: no sequence of moves mates, so the game is drawn. Such
// trees are all transpositions whose scores are 0, and would spend the singular test's
// searches, which never meet the window of a table entry there, on nothing.
static inline bool dead_draw(const Position& pos) {
  if (popcount(pos.occupied) > 3) return false;
  const Bitboard* p = pos.pieces;
  const Bitboard mating = p[make_piece(WHITE, PAWN)] | p[make_piece(BLACK, PAWN)] | p[make_piece(WHITE, ROOK)] |
                          p[make_piece(BLACK, ROOK)] | p[make_piece(WHITE, QUEEN)] | p[make_piece(BLACK, QUEEN)];
  return mating == 0;
}

static inline bool has_non_pawn_material(const Position& pos) {
  const Bitboard* p = pos.pieces + pos.side * 6;
  return (p[KNIGHT] | p[BISHOP] | p[ROOK] | p[QUEEN]) != 0;
}

static inline bool root_excluded(const RootExclusion& excluded, Move m) {
  for (int i = 0; i < excluded.count; ++i)
    if (excluded.moves[i] == m) return true;
  return false;
}

static inline void update_pv(SearchFrame* frame, Move m) {
  int n = frame[1].pv_length;
  if (n > MAX_PLY - 1) n = MAX_PLY - 1;
  frame->pv[0] = m;
  std::memcpy(frame->pv + 1, frame[1].pv, sizeof(Move) * n);
  frame->pv_length = n + 1;
}

// Tablebase probe. Returns true with result when the verdict settles the node for this
// window. Otherwise a PV node keeps the verdict as a bound on what it returns: a win as
// its floor, a loss as its ceiling.
//
// A position reached by a capture or pawn move is probed exactly. Later the fifty-move
// counter runs and the tables' answer is that of a fresh counter: a draw then is still a
// draw, but a win may already be spoilt, so wins and losses count there only when the
// rule is off.
static bool probe_tablebase(SearchThread& t, int depth, int ply, int alpha, int beta, bool pv_node, int& result,
                            int& floor, int& ceiling) {
  const Position& pos = t.pos;
  if (!tb_piece_limit || pos.castling || depth < tb_probe_depth || popcount(pos.occupied) > tb_piece_limit)
    return false;
  int wdl;
  const bool fresh = pos.halfmove_clock == 0;
  if (!(fresh ? tb_probe_wdl(pos, &wdl) : tb_probe_wdl_fresh(pos, &wdl))) return false;
  if (wdl < -2 || wdl > 2) return false;
  t.nodes.store(t.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  t.tb_hits.store(t.tb_hits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (!fresh && tb_rule50 && (wdl == 2 || wdl == -2)) return false;
  wdl = tb_verdict(wdl);
  const int score = tb_wdl_score(wdl, ply);
  // Blessed loss, draw and cursed win map to -1, 0 and 1 and are exact.
  const int bound = wdl == 2 ? BOUND_LOWER : (wdl == -2 ? BOUND_UPPER : BOUND_EXACT);
  if (bound == BOUND_EXACT || (bound == BOUND_LOWER && score >= beta) || (bound == BOUND_UPPER && score <= alpha)) {
    tt_store(pos.key, score, bound, depth, MOVE_NONE, ply);
    result = score;
    return true;
  }
  if (pv_node) {
    if (bound == BOUND_LOWER)
      floor = score;
    else
      ceiling = score;
  }
  return false;
}

// ProbCut: a capture that beats beta by a margin in a reduced search refutes the node.
static bool probcut(SharedSearch& shared, SearchThread& t, SearchFrame* frame, int depth, int beta, int ply,
                    int& result) {
  Position& pos = t.pos;
  const int pb = beta + search_params.probcut_margin;
  Move list[MAX_MOVES];
  Move* end = generate_tactical_moves(pos, list);
  for (Move* p = list; p < end; ++p) {
    const Move m = *p;
    if (see(pos, m) < 0) continue;
    search_make(pos, t.eval.nnue, m);
    tt_prefetch(pos.key);
    evaluation_prefetch(pos, t.eval);
    if (!mover_king_safe(pos)) {
      search_unmake(pos, t.eval.nnue, m);
      continue;
    }
    // The child takes this as its previous move, for its counter move and continuation
    // history; the null move tried before would otherwise still stand here.
    frame->current_move = m;
    int s = -quiescence(shared, t, frame + 1, -pb, -pb + 1, ply + 1);
    if (s >= pb) s = -alpha_beta(shared, t, frame + 1, depth - 4, -pb, -pb + 1, 0, ply + 1);
    search_unmake(pos, t.eval.nnue, m);
    if (s >= pb) {
      result = s;
      return true;
    }
  }
  return false;
}

// The singular test's bound on the table score also stands for "the entry has a score".
static_assert(SCORE_NONE >= SCORE_MATE_BOUND, "SCORE_NONE must lie outside the range of undecided scores");

int alpha_beta(SharedSearch& shared, SearchThread& t, SearchFrame* frame, int depth, int alpha, int beta, int pv_node,
               int ply) {
  Position& pos = t.pos;
  frame->pv_length = 0;
  if (search_stopped(shared)) return 0;
  count_node(shared, t);
  if (ply > t.seldepth) t.seldepth = ply;
  if (ply >= MAX_PLY) return evaluate(pos, t.eval);
  if (depth <= 0) return quiescence(shared, t, frame, alpha, beta, ply);

  // The root is searched even when it repeats the game or passed the fifty-move mark:
  // the interface still wants a real move and a pv from it.
  if (ply > 0) {
    if (pos.halfmove_clock >= 100) return 0;
    if (is_repetition(pos)) return 0;
    if (dead_draw(pos)) return 0;
  }

  const int alpha_orig = alpha;
  if (alpha < ply - SCORE_MATE) alpha = ply - SCORE_MATE;
  if (beta > SCORE_MATE - 1 - ply) beta = SCORE_MATE - 1 - ply;
  if (alpha >= beta) return alpha;

  TTEntry tte = {};
  const bool tt_hit = tt_probe(pos.key, ply, tte);
  const Move tt_move = tt_hit ? tte.move : MOVE_NONE;
  const int tt_score = tt_hit ? tte.score : SCORE_NONE;
  const int tt_depth = tt_hit ? tte.depth : 0;
  // A singular test asks about the node's other moves, and the node's own entry is about
  // all of them: it must neither cut the test off nor be overwritten by it.
  const bool excluding = frame->excluded_move != MOVE_NONE;
  if (tt_hit && !pv_node && !excluding && tt_depth >= depth && tt_cuts(tte, alpha, beta)) return tt_score;

  // The root is ranked by the tables before the search; a singular test asks about the
  // node's other moves, which a verdict on the node says nothing about.
  int tb_floor = -SCORE_INFINITE;
  int tb_ceiling = SCORE_INFINITE;
  if (ply > 0 && !excluding) {
    int tb_score;
    if (probe_tablebase(t, depth, ply, alpha, beta, pv_node, tb_score, tb_floor, tb_ceiling)) return tb_score;
  }

  const int doubles = ply > 0 ? frame[-1].double_extensions : 0;
  frame->double_extensions = doubles;

  const PreviousMove prev = previous_move(frame, pos);
  const int prev_piece = prev.piece;
  const int prev_to = prev.to;

  const bool checked = in_check(pos);
  int eval = SCORE_NONE;
  bool improving = false;
  if (checked) {
    frame->static_eval = SCORE_NONE;
  } else {
    eval = corrected_eval(t.history, pos, evaluate(pos, t.eval), prev_piece, prev_to);
    frame->static_eval = eval;
    improving = ply >= 2 && frame[-2].static_eval != SCORE_NONE && eval > frame[-2].static_eval;
  }

  // Static pruning bets on the node's best move, which the singular test leaves out.
  if (!pv_node && !checked && !excluding) {
    const SearchParams& p = search_params;
    const int margin = depth * (improving ? p.rfp_margin_improving : p.rfp_margin);
    if (depth <= p.rfp_max_depth && eval - margin >= beta && eval < SCORE_MATE_BOUND) return eval - margin;

    if (depth < 3) {
      if (eval + p.razor_margin <= alpha) return quiescence(shared, t, frame, alpha, beta, ply);
    } else {
      if (eval >= beta && has_non_pawn_material(pos)) {
        const int r = p.null_move_base + depth / p.null_move_divisor + (improving ? 1 : 0);
        frame->current_move = MOVE_NULL;
        search_make_null(pos, t.eval.nnue);
        tt_prefetch(pos.key);
        evaluation_prefetch(pos, t.eval);
        const int score = -alpha_beta(shared, t, frame + 1, depth - 1 - r, -beta, -beta + 1, 0, ply + 1);
        search_unmake_null(pos, t.eval.nnue);
        // A null-move mate proves nothing about mates with a real move; keep it a bound.
        if (score >= beta) return score >= SCORE_MATE_BOUND ? beta : score;
      }
      int pc_score;
      if (depth >= PROBCUT_MIN_DEPTH && eval >= beta && probcut(shared, t, frame, depth, beta, ply, pc_score))
        return pc_score;
    }
  }

  // Without a table move the ordering is poor; a shallower search is the cheaper bet.
  if (tt_move == MOVE_NONE && depth >= 4) --depth;

  MovePicker mp;
  picker_init(mp, t.history, checked, tt_move, ply, prev_piece, prev_to);

  Move quiets[MAX_MOVES];
  int quiet_count = 0;
  int best_score = -SCORE_INFINITE;
  Move best_move = MOVE_NONE;
  int move_count = 0;
  bool skip_quiets = false;
  bool pruned = false;
  const int us = pos.side;

  Move m = next_move(mp, pos, false);
  if (m == MOVE_NONE) return checked ? ply - SCORE_MATE : 0;

  for (; m != MOVE_NONE; m = next_move(mp, pos, skip_quiets)) {
    if (m == frame->excluded_move) continue;
    if (ply == 0 && root_excluded(t.root_exclusion, m)) continue;

    const bool capture = is_capture(m);
    const bool quiet = !capture && !is_promotion(m);
    int ext = 0;

    // The pruning decisions below do not depend on the move's legality (futility and
    // late-move pruning test only the node), so they are taken before the move is made:
    // pruned moves then cost no make at all, and the search order is unchanged.
    if (!pv_node) {
      if (skip_quiets && quiet) {
        pruned = true;
        continue;
      }
      if (capture && depth <= SEE_PRUNE_MAX_DEPTH && !last_move_non_losing(mp)) {
        int32_t v;
        if (!last_move_exchange(mp, v)) v = see(pos, m);
        if (v < -search_params.see_prune_per_depth * depth) {
          pruned = true;
          continue;
        }
      }
      if (!checked && quiet) {
        if (depth <= FUTILITY_MAX_DEPTH &&
            eval + (improving ? search_params.futility_margin_improving : search_params.futility_margin) * depth <=
                alpha) {
          skip_quiets = true;
          pruned = true;
          continue;
        }
        if (depth <= LMP_MAX_DEPTH && move_count >= LMP_LIMIT[improving][depth]) {
          skip_quiets = true;
          continue;
        }
      }
    }
    if (checked) ext = 1;

    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = pos.board[from];

    // Not at the root, whose moves the iterations compare anyway, and not beyond twice the
    // iteration's depth: a line of singular moves keeps its depth, and could otherwise run
    // on to the ply limit. Not on a mate or a table win either: there any move that keeps
    // the win scores close to it, so the test proves nothing, and its searches grew the
    // tree of a table-won ending many times over. (SCORE_NONE lies above every mate, so the
    // same bound leaves out an entry without a score.)
    const bool singular_candidate = !checked && ply > 0 && ply < 2 * t.root_depth && depth >= SINGULAR_MIN_DEPTH &&
                                    m == tt_move && tt_hit && tt_depth >= depth - 3 &&
                                    tt_score < SCORE_MATE_BOUND && tt_score > -SCORE_MATE_BOUND &&
                                    (tte.bound == BOUND_EXACT || tte.bound == BOUND_LOWER);
    search_make(pos, t.eval.nnue, m);
    // Requested before the legality test, which then runs while the slots are fetched.
    tt_prefetch(pos.key);
    evaluation_prefetch(pos, t.eval);
    if (!mover_king_safe(pos)) {
      search_unmake(pos, t.eval.nnue, m);
      continue;
    }
    if (singular_candidate) {
      // Is the table move the only good one? Search the rest at half depth just below
      // its score; if they all fail low, the table move earns an extension, two when they
      // fall far short. If one of them reaches a bound that beats beta too, two moves
      // refute the node and it is cut (multi-cut); if only the table's own score beats
      // beta, the move is likely not the only refutation and is searched a ply shallower.
      search_unmake(pos, t.eval.nnue, m);
      const int s_beta = tt_score - search_params.singular_margin_per_depth * depth / 16;
      const Move saved_excluded = frame->excluded_move;
      frame->excluded_move = m;
      const int s = alpha_beta(shared, t, frame, depth / 2, s_beta - 1, s_beta, 0, ply);
      frame->excluded_move = saved_excluded;
      if (s < s_beta) {
        ext = 1;
        if (!pv_node && s < s_beta - search_params.double_extension_margin &&
            doubles < search_params.double_extension_limit)
          ext = 2;
      } else if (s_beta >= beta && s_beta < SCORE_MATE_BOUND && s_beta > -SCORE_MATE_BOUND) {
        return s_beta;
      } else if (tt_score >= beta) {
        ext = -1;
      }
      search_make(pos, t.eval.nnue, m);
    }

    frame->current_move = m;
    frame->double_extensions = doubles + (ext >= 2 ? 1 : 0);
    ++move_count;
    if (ply == 0 && t.index == 0) report_root_move(shared, pos, m, move_count);
    const bool counts_root_nodes = ply == 0 && t.index == 0;
    const uint64_t nodes_before = counts_root_nodes ? t.nodes.load(std::memory_order_relaxed) : 0;
    const int new_depth = depth - 1 + ext;
    int score;
    if (move_count == 1) {
      score = -alpha_beta(shared, t, frame + 1, new_depth, -beta, -alpha, pv_node, ply + 1);
    } else {
      int r = 0;
      if (!checked && quiet && depth >= 3 && move_count >= 4) {
        int32_t hs = t.history.main[us][from][to];
        if (prev_piece != NO_PIECE && piece != NO_PIECE) hs += t.history.continuation[prev_piece][prev_to][piece][to];
        r = lmr_reduction(depth, move_count, pv_node, improving, hs);
      }
      score = -alpha_beta(shared, t, frame + 1, new_depth - r, -alpha - 1, -alpha, 0, ply + 1);
      if (score > alpha && r > 0) score = -alpha_beta(shared, t, frame + 1, new_depth, -alpha - 1, -alpha, 0, ply + 1);
      if (score > alpha && score < beta)
        score = -alpha_beta(shared, t, frame + 1, new_depth, -beta, -alpha, 1, ply + 1);
    }
    search_unmake(pos, t.eval.nnue, m);
    if (counts_root_nodes) t.root_move_nodes[m & 4095] += t.nodes.load(std::memory_order_relaxed) - nodes_before;
    if (search_stopped(shared)) return 0;

    if (quiet) quiets[quiet_count++] = m;
    if (score > best_score) {
      best_score = score;
      best_move = m;
      update_pv(frame, m);
      if (score > alpha) {
        alpha = score;
        if (score >= beta) {
          if (quiet) history_cutoff(t.history, pos, m, ply, quiets, quiet_count, depth, prev_piece, prev_to);
          break;
        }
      }
    }
  }

  // Without the excluded move nothing is left: that move is the only one, as singular as
  // a move can be. When moves were pruned, the pruning judged each of them no better than
  // alpha, which is then all the node can claim (not stored: the claim is a guess); only
  // a node whose every move was tried and illegal is mate or stalemate. Scoring a pruned
  // node as a stalemate handed a lost side a draw, and a fail-high, whenever alpha < 0.
  if (move_count == 0) return excluding || pruned ? alpha : checked ? ply - SCORE_MATE : 0;
  if (excluding) return best_score;

  // A PV node keeps its searched line but reports no less than the tables prove (and no
  // more): the line shows the play, the bound the value.
  if (best_score < tb_floor) best_score = tb_floor;
  if (best_score > tb_ceiling) best_score = tb_ceiling;
  const int bound = best_score >= beta ? BOUND_LOWER : (best_score > alpha_orig ? BOUND_EXACT : BOUND_UPPER);
  tt_store(pos.key, best_score, bound, depth, best_move, ply);
  // A capture's gain is the exchange, not the structure; and a bound says only on which
  // side of the evaluation the value lies when it lies there.
  if (!checked && (best_move == MOVE_NONE || (!is_capture(best_move) && !is_promotion(best_move))) &&
      best_score > -SCORE_MATE_BOUND && best_score < SCORE_MATE_BOUND &&
      !(bound == BOUND_LOWER && best_score <= eval) && !(bound == BOUND_UPPER && best_score >= eval))
    correction_update(t.history, pos, best_score - eval, depth, prev_piece, prev_to);
  return best_score;
}
