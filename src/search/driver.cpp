// The search driver: one iteration per depth, one root search per MultiPV line.
#include "search/driver.h"

#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "nnue/nnue.h"
#include "platform/platform.h"
#include "ordering/history.h"
#include "search/level.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/pool.h"
#include "search/report.h"
#include "search/root_tablebase.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/wdl.h"
#include "tablebase/tablebase.h"

int32_t multi_pv;
bool ponder_enabled;

AspirationWindow aspiration_window(int32_t prev) {
  const int32_t delta = search_params.aspiration_delta;
  return {prev - delta, prev + delta, delta};
}

bool widen_window(AspirationWindow& w, int32_t score) {
  if (score <= w.alpha)
    w.alpha -= w.delta;
  else if (score >= w.beta)
    w.beta += w.delta;
  else
    return false;
  w.delta *= 2;
  if (w.alpha < -ASPIRATION_LIMIT) w.alpha = -SCORE_INFINITE;
  if (w.beta > ASPIRATION_LIMIT) w.beta = SCORE_INFINITE;
  return true;
}

// go searchmoves: the root moves the search may play go to allowed, the others to the
// front of the root exclusion list, where they stay for the whole search. Returns how many
// are excluded. A list that names none of the legal moves restricts nothing.
static int restrict_root(const MoveList& root_moves, const SearchLimits& limits, MoveList& allowed,
                         RootExclusion& root_exclusion) {
  allowed.count = 0;
  int excluded = 0;
  for (int i = 0; i < root_moves.count; ++i) {
    const Move m = root_moves.moves[i];
    bool wanted = limits.searchmove_count == 0;
    for (int j = 0; j < limits.searchmove_count && !wanted; ++j) wanted = limits.searchmoves[j] == m;
    if (wanted)
      allowed.moves[allowed.count++] = m;
    else
      root_exclusion.moves[excluded++] = m;
  }
  if (allowed.count > 0) return excluded;
  allowed = root_moves;
  return 0;
}

// go mate N: a score this high proves a mate in N moves or fewer. Without a mate limit
// no score reaches it.
static int32_t mate_target(const SearchLimits& limits) {
  if (limits.mate <= 0) return INT32_MAX;
  const int32_t plies = 2 * (limits.mate < MAX_PLY ? limits.mate : MAX_PLY) - 1;
  return SCORE_MATE - plies > SCORE_MATE_MIN ? SCORE_MATE - plies : SCORE_MATE_MIN;
}

// The deepest iteration. A mate search has no depth of its own: pruning and reductions can
// hide a mate in N from a search of any fixed depth, so like an infinite one it deepens
// until the mate is proven or another limit ends it.
static int depth_limit(const SearchLimits& limits) {
  const int max_depth = limits.depth > 0 ? limits.depth : MAX_SEARCH_DEPTH;
  return max_depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : max_depth;
}

// The clock decides when the search ends (not a depth, node or mate limit, nor a stop alone).
static bool clocked(const SearchLimits& limits) {
  return !limits.infinite && limits.depth <= 0 && limits.nodes <= 0 && limits.mate <= 0;
}

// A clocked search gains nothing by deepening past a mate that can no longer change: a
// mate in one, given or taken. Any longer one may still shorten (or, when mated, lengthen)
// at any depth, since the pruning can hide the better line: in 3r4/k2b4/p3p3/6pr/1P6/
// 4qPp1/8/1K6 b the mate in 3 stands from depth 5 and the mate in 2 is found only at 12.
static bool mate_final(int32_t score) { return score == SCORE_MATE - 1 || score == 2 - SCORE_MATE; }

static int32_t search_line(SharedSearch& s, SearchThread& t, int depth, int32_t prev) {
  SearchFrame* root = t.frames + ROOT_FRAME;
  if (depth < ASPIRATION_MIN_DEPTH) return alpha_beta(s, t, root, depth, -SCORE_INFINITE, SCORE_INFINITE, 1, 0);
  AspirationWindow w = aspiration_window(prev);
  int32_t score = alpha_beta(s, t, root, depth, w.alpha, w.beta, 1, 0);
  while (!search_stopped(s) && widen_window(w, score)) score = alpha_beta(s, t, root, depth, w.alpha, w.beta, 1, 0);
  return score;
}

// Each thread's own start: its copy of the root, its counters, its aged tables. The node
// count is reset by the main thread before the helpers wake, since it reads them all.
static void prepare_thread(SharedSearch& s, SearchThread& t) {
  copy_position(t.pos, *s.plan.root);
  eval_state_sync(t.eval);
  // Every line starts from the root's entry; the entries above it are the last search's.
  t.eval.nnue.top = 0;
  t.seldepth = 0;
  t.root_depth = 0;
  t.completed_depth = 0;
  t.node_check = UINT64_MAX;
  t.next_poll = t.index == 0 ? POLL_INTERVAL : UINT64_MAX;
  if (t.index == 0) std::memset(t.root_move_nodes, 0, sizeof(t.root_move_nodes));
  std::memset(t.frames, 0, sizeof(t.frames));
  std::memcpy(t.root_exclusion.moves, s.plan.unlisted_moves, sizeof(Move) * s.plan.unlisted);
  t.root_exclusion.count = s.plan.unlisted;
  std::memset(t.lines, 0, sizeof(RootLine) * s.plan.line_count);
}

// One iteration's lines 0..line_count-1 into t.lines; returns how many were recorded. A
// line that the stop flag cut short is thrown away, and so are the lines after it, except
// in the main thread's first iteration, which nothing but a test can stop. The main thread
// prints the first line as soon as it is found unless the interface asked for several
// (those are printed together once complete), and last_printed is the first move of the
// last line it printed.
static int search_lines(SharedSearch& s, SearchThread& t, int depth, int previous_line_count, Move& last_printed) {
  const int unlisted = s.plan.unlisted;
  const SearchFrame* root = t.frames + ROOT_FRAME;
  int k = 0;
  for (; k < s.plan.line_count; ++k) {
    if (search_stopped(s)) break;
    int excluded = unlisted;
    // The first lines take only moves that keep the verdict, the later ones the rest.
    if (k < s.plan.keeping)
      for (int i = 0; i < s.plan.allowed.count; ++i)
        if (!keeps_verdict(s, s.plan.allowed.moves[i], s.plan.best_wdl))
          t.root_exclusion.moves[excluded++] = s.plan.allowed.moves[i];
    for (int j = 0; j < k; ++j) t.root_exclusion.moves[excluded++] = t.lines[j].first_move;
    t.root_exclusion.count = excluded;
    const int32_t prev = (depth > 1 && k < previous_line_count) ? t.lines[k].score : 0;
    const int32_t score = search_line(s, t, depth, prev);
    if (search_stopped(s) && (depth > 1 || t.index != 0)) break;
    if (root->pv_length == 0) break;
    RootLine& line = t.lines[k];
    line.first_move = root->pv[0];
    line.score = score;
    line.pv_length = root->pv_length;
    std::memcpy(line.pv, root->pv, sizeof(Move) * root->pv_length);
    if (k == 0) t.completed_depth = depth;
    if (t.index != 0 || multi_pv > 1 || k > 0) continue;
    print_line(s, t.pos, depth, k, line);
    last_printed = line.first_move;
  }
  t.root_exclusion.count = unlisted;
  return k;
}

// The iterations of one depth, counted in s.state.searching while they run.
static int search_depth(SharedSearch& s, SearchThread& t, int depth, int previous_line_count, Move& last_printed) {
  t.root_depth = depth;
  s.state.searching[depth].fetch_add(1, std::memory_order_relaxed);
  const int k = search_lines(s, t, depth, previous_line_count, last_printed);
  s.state.searching[depth].fetch_sub(1, std::memory_order_relaxed);
  return k;
}

// Helpers that all searched the same depth at the same time would only repeat each other's
// work in step. A helper therefore leaves a depth that half of the threads are searching
// already to them and goes on to the next, and starts that one from what they have
// stored. Measured on the bench positions, this reached depth 19 on four threads in 0.40
// of one thread's time, against 0.48 without it and 0.55 with every other helper
// searching only every other depth.
void helper_search(SharedSearch& s, SearchThread& t) {
  // A helper woken only after the stop has nothing to add, and the answer must not wait
  // for its preparation; it takes no part in the choice of the line played. Its
  // evaluation caches still forget a changed style or network, as every thread's do.
  t.completed_depth = 0;
  t.seldepth = 0;
  if (search_stopped(s)) {
    eval_state_sync(t.eval);
    return;
  }
  if (t.history_written) history_age(t.history);
  t.history_written = true;
  prepare_thread(s, t);
  int previous_line_count = 0;
  Move unused = MOVE_NONE;
  const int max_depth = s.plan.max_depth;
  const int threads = s.plan.threads;
  for (int depth = 1; depth <= max_depth; ++depth) {
    if (search_stopped(s)) break;
    while (depth < max_depth && 2 * s.state.searching[depth].load(std::memory_order_relaxed) >= threads) ++depth;
    search_depth(s, t, depth, previous_line_count, unused);
    previous_line_count = s.plan.line_count;
    if (t.lines[0].pv_length == 0) break;
  }
  // The main thread's own last iteration would only repeat this one, shallower by the
  // plies it still lacks, when the move played comes from the deepest thread (with one
  // line; several lines are all the main thread's).
  // An infinite search waits for stop however deep it got, and keeps deepening meanwhile.
  if (BEST_MOVE_RULE != BEST_OF_MAIN_THREAD && s.plan.line_count == 1 && !s.plan.infinite &&
      t.completed_depth == max_depth)
    s.state.last_depth_done.store(true, std::memory_order_relaxed);
}

// go infinite answers only when stopped, also when the search ended by itself (the deepest
// iteration, a root without moves): like a ponder search it then waits for the stop.
static void hold_until_stopped(SharedSearch& s, const SearchLimits& limits) {
  if (limits.infinite && !search_stopped(s)) s.state.pondering = true;
}

void search_begin(SharedSearch& s, const SearchLimits& limits) {
  s.state.stop = false;
  s.state.pondering = limits.ponder != 0;
  s.state.quiet = limits.quiet != 0;
  s.state.read_input = !limits.quiet && !limits.leave_input && s.input.poll;
  s.state.best_move = MOVE_NONE;
  s.state.nodes = 0;
}

void run_search(SharedSearch& s, Position& pos, const SearchLimits& limits, int threads) {
  SearchThread& t = main_thread();
  search_begin(s, limits);
  t.nodes.store(0, std::memory_order_relaxed);
  t.tb_hits.store(0, std::memory_order_relaxed);
  s.ranked = false;

  allocate_time(s.budget, limits, pos.side);
  tt_new_search();
  history_age(t.history);

  // A level searches and chooses in the tables' endings too, as players do; the probes in
  // the tree still keep it from throwing a table result away unseen. It plays alike
  // whatever the Threads option says, on the main thread alone.
  const StrengthLevel level = level_for_search(limits);
  if (level.active || threads < 1) threads = 1;
  if (threads > pool.size) threads = pool.size;
  const int most = SEARCH_THREADS_PER_PROCESSOR * processor_count();
  if (threads > most) threads = most;
  s.plan.root = &pos;
  s.plan.threads = 1;
  MoveList root_moves, allowed;
  generate_legal_moves(pos, root_moves);
  RootExclusion& unlisted_list = t.root_exclusion;
  int unlisted = restrict_root(root_moves, limits, allowed, unlisted_list);
  // Clocked play with one line takes the tables' move at once; an analysis (infinite, mate,
  // several lines, or a depth, node count or move time the interface chose, as analysis
  // GUIs send) searches on among the moves that keep the verdict.
  const bool analysis =
      limits.infinite || limits.mate > 0 || multi_pv > 1 || limits.depth > 0 || limits.nodes > 0 || limits.movetime > 0;
  if (!level.active && !analysis && root_tablebase_move(s, pos, allowed)) return;
  if (root_moves.count == 0) {
    hold_until_stopped(s, limits);
    answer_no_move(s, pos);
    return;
  }

  int max_depth = depth_limit(limits);
  int wanted_lines = multi_pv;
  int keeping = 0;  // at a ranked root: the moves that keep the best verdict
  int best_wdl = 0;
  if (level.active) {
    unlisted = level_screen_root(pos, allowed, unlisted_list, unlisted);
    if (level.depth_limit < max_depth) max_depth = level.depth_limit;
    if (!s.budget.node_limit || level.node_limit < s.budget.node_limit) s.budget.node_limit = level.node_limit;
    if (level.lines > wanted_lines) wanted_lines = level.lines;
  } else {
    keeping = rank_root_moves(s, pos, allowed, best_wdl);
  }
  const int32_t mate_score = mate_target(limits);
  const bool on_clock = clocked(limits);
  int line_count = wanted_lines < allowed.count ? wanted_lines : allowed.count;
  if (line_count > MAX_LINES) line_count = MAX_LINES;
  if (line_count < 1) line_count = 1;
  // Several lines are reported together, sorted, once their iteration is complete; a single
  // line as soon as it is found. A level's own extra lines stay quiet.
  const bool several = multi_pv > 1;

  s.plan.threads = threads;
  s.plan.max_depth = max_depth;
  s.plan.line_count = line_count;
  s.plan.unlisted = unlisted;
  std::memcpy(s.plan.unlisted_moves, unlisted_list.moves, sizeof(Move) * unlisted);
  s.plan.allowed = allowed;
  s.plan.keeping = keeping;
  s.plan.best_wdl = best_wdl;
  s.plan.infinite = limits.infinite != 0;
  prepare_thread(s, t);
  if (s.budget.node_limit) t.node_check = 0;  // the first look sets the next
  for (std::atomic<int32_t>& n : s.state.searching) n.store(0, std::memory_order_relaxed);
  s.state.last_depth_done.store(false, std::memory_order_relaxed);
  if (threads > 1) {
    for (int i = 1; i < threads; ++i) {
      pool.threads[i]->nodes.store(0, std::memory_order_relaxed);
      pool.threads[i]->tb_hits.store(0, std::memory_order_relaxed);
    }
    pool_start_search(s, helper_search, threads);
  }

  int completed_depth = 0;
  int stable = 0;  // iterations the best move has stood
  Move last_printed = MOVE_NONE;
  int previous_line_count = 0;
  for (int depth = 1; depth <= max_depth; ++depth) {
    if (search_stopped(s)) break;
    const int k = search_depth(s, t, depth, previous_line_count, last_printed);
    const bool complete = k == line_count;
    if (complete) {
      if (several) {
        sort_lines(s, t.pos, t.lines, line_count);
        for (int j = 0; j < line_count; ++j) print_line(s, t.pos, depth, j, t.lines[j]);
      }
      std::memcpy(s.completed_lines, t.lines, sizeof(RootLine) * line_count);
      completed_depth = depth;
    } else if (several && completed_depth > 0) {
      std::memcpy(t.lines, s.completed_lines, sizeof(RootLine) * line_count);
    }
    previous_line_count = line_count;
    if (t.lines[0].pv_length == 0) break;
    if (complete) stable = t.lines[0].first_move == s.state.best_move ? stable + 1 : 0;
    s.state.best_move = t.lines[0].first_move;
    bool verdict;
    const int32_t best_score = reported_score(s, t.pos, t.lines[0], verdict);
    if (best_score >= mate_score) break;
    if (on_clock && complete && mate_final(best_score)) break;
    const uint64_t best_nodes = t.root_move_nodes[s.state.best_move & 4095];
    const uint64_t own_nodes = t.nodes.load(std::memory_order_relaxed);
    if (budget_elapsed_ms(s.budget) >= scaled_soft_limit(s.budget, stable, best_nodes, own_nodes)) break;
    if (s.budget.node_limit && pool_nodes(threads) >= s.budget.node_limit) break;
    if (s.state.read_input) s.input.poll(s);
    if (search_stopped(s)) break;
  }
  // Decided before the helpers are told to stop, which sets the same flag as a stop from
  // the interface.
  const bool hold = limits.infinite && !search_stopped(s);
  if (threads > 1) {
    s.state.stop = true;
    pool_wait();
  }
  s.state.nodes = pool_nodes(threads);

  const RootLine* played = t.lines;
  if (level.active && completed_depth > 0) {
    const int k = level_choose_line(s.completed_lines, line_count, level);
    played = s.completed_lines + k;
    s.state.best_move = played->first_move;
    int32_t glance = 0;
    const Move lapse = level_lapses(level) ? level_glance_move(pos, allowed, t.eval, glance) : MOVE_NONE;
    // The last info line names the move played, so that the interface shows its line.
    if (lapse != MOVE_NONE && lapse != played->first_move) {
      s.state.best_move = lapse;
      played = nullptr;
      print_info(s, pos, 1, 0, glance, &lapse, 1);
    } else if (played->first_move != last_printed) {
      print_line(s, pos, completed_depth, k, *played);
    }
  } else if (threads > 1 && t.completed_depth > 0) {
    // A deeper line, or another move, than the main thread printed last: the last info line
    // is the one played, with the selective depth of all the threads.
    const SearchThread& best = best_thread(s, BEST_MOVE_RULE);
    const bool other = best.completed_depth > t.completed_depth || best.lines[0].first_move != t.lines[0].first_move;
    if (&best != &t && other) {
      for (int i = 1; i < threads; ++i)
        if (pool.threads[i]->seldepth > t.seldepth) t.seldepth = pool.threads[i]->seldepth;
      played = best.lines;
      s.state.best_move = played->first_move;
      print_line(s, pos, best.completed_depth, 0, *played);
    }
  }
  if (s.state.best_move == MOVE_NONE) s.state.best_move = allowed.moves[0];
  if (hold) s.state.pondering = true;
  answer_bestmove(s, pos, s.state.best_move, played);
}
