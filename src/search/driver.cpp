// The search driver: one iteration per depth, one root search per MultiPV line.
#include "search/driver.h"

#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "nnue/nnue.h"
#include "platform/platform.h"
#include "search/history.h"
#include "search/level.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/input.h"

SearchState search_state;
int32_t multi_pv = 1;
bool ponder_enabled = false;
SearchPlan search_plan;

// A level chooses among the lines of its last complete iteration: one that was cut short
// mixes new lines with old ones, which may name the same move twice. Levels search on the
// main thread alone.
static RootLine level_lines[MAX_LINES];

AspirationWindow aspiration_window(int32_t prev) {
  return {prev - ASPIRATION_DELTA, prev + ASPIRATION_DELTA, ASPIRATION_DELTA};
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

static int64_t elapsed_ms() { return static_cast<int64_t>(now_ms() - time_budget.start); }

// " score mate N" for a real mate, N moves, negative when mated; " score cp N" otherwise,
// tablebase verdicts on the scale of TB_WIN_CP.
static int format_score(char* buf, size_t cap, int32_t score) {
  if (score >= SCORE_MATE_MIN) return std::snprintf(buf, cap, " score mate %d", (SCORE_MATE + 1 - score) / 2);
  if (score <= -SCORE_MATE_MIN) return std::snprintf(buf, cap, " score mate %d", -((score + SCORE_MATE + 1) / 2));
  const int32_t magnitude = score < 0 ? -score : score;
  if (magnitude >= SCORE_MATE_BOUND) {
    const int32_t plies = SCORE_TB_WIN - magnitude > 0 ? SCORE_TB_WIN - magnitude : 0;
    score = score < 0 ? plies - TB_WIN_CP : TB_WIN_CP - plies;
  }
  return std::snprintf(buf, cap, " score cp %d", score);
}

void print_info(const Position& pos, int depth, int line_index, int32_t score, const Move* pv, int pv_length) {
  if (search_state.quiet) return;
  const int64_t elapsed = elapsed_ms();
  const uint64_t nodes = pool_nodes(search_plan.threads > 0 ? search_plan.threads : 1);
  const uint64_t nps = elapsed > 0 ? nodes * 1000 / static_cast<uint64_t>(elapsed) : 0;
  // One write per line: output is unbuffered, and a reader should never see half a line.
  char buf[256 + MAX_PLY * 6];
  const size_t cap = sizeof(buf);
  size_t n = 0;
  auto add = [&](int written) {
    if (written > 0) n += static_cast<size_t>(written);
    if (n >= cap) n = cap - 1;
  };
  add(std::snprintf(buf, cap, "info depth %d seldepth %d", depth, main_thread().seldepth));
  if (multi_pv > 1) add(std::snprintf(buf + n, cap - n, " multipv %d", line_index + 1));
  add(format_score(buf + n, cap - n, score));
  add(std::snprintf(buf + n, cap - n, " nodes %llu nps %llu time %lld pv", (unsigned long long)nodes,
                    (unsigned long long)nps, (long long)elapsed));
  if (pv_length > MAX_PLY) pv_length = MAX_PLY;
  for (int i = 0; i < pv_length; ++i) add(std::snprintf(buf + n, cap - n, " %s", move_to_uci(pos, pv[i])));
  add(std::snprintf(buf + n, cap - n, "\n"));
  std::fputs(buf, stdout);
  std::fflush(stdout);
}

// Tables know nothing of castling, and hold nothing beyond their piece count.
static bool in_tablebase(const Position& pos) {
  return tb_piece_limit && !pos.castling && popcount(pos.occupied) <= tb_piece_limit;
}

static bool listed(const MoveList& list, Move m) {
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == m) return true;
  return false;
}

static bool is_legal(Position& pos, Move m) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  return listed(legal, m);
}

// The reply the interface may ponder on: the pv's second move, else what the tables hold
// for the position after best (the hash move, or the tablebase move inside the tables).
static Move ponder_move(Position& pos, Move best, const RootLine* line) {
  if (line && line->pv_length >= 2 && line->first_move == best) return line->pv[1];
  make_move(pos, best);
  Move reply = MOVE_NONE;
  TTEntry e;
  if (tt_probe(pos.key, 1, e) && e.move != MOVE_NONE && is_legal(pos, e.move))
    reply = e.move;
  else if (in_tablebase(pos))
    tb_root_move(pos, &reply);  // leaves reply 0 when the tables have no move
  unmake_move(pos, best);
  return reply;
}

static void print_bestmove(Position& pos, Move best, const RootLine* line) {
  const Move reply = ponder_enabled && best != MOVE_NONE ? ponder_move(pos, best, line) : MOVE_NONE;
  // One write per line, and move_to_uci's text lasts only until its next call.
  char text[64];
  int n = std::snprintf(text, sizeof text, "bestmove %s", move_to_uci(pos, best));
  if (reply != MOVE_NONE) n += std::snprintf(text + n, sizeof text - n, " ponder %s", move_to_uci(pos, reply));
  std::snprintf(text + n, sizeof text - n, "\n");
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void answer_bestmove(Position& pos, Move best, const RootLine* line) {
  if (search_state.quiet) return;
  if (search_state.pondering) wait_for_ponder_end();
  print_bestmove(pos, best, line);
}

// The tablebase answers the root outright when it holds the position and its move is one
// the search may play.
static bool root_tablebase_move(Position& pos, const MoveList& allowed) {
  if (!in_tablebase(pos)) return false;
  Move m = MOVE_NONE;
  int wdl = 0;
  if (!tb_root_move(pos, &m, &wdl) || m == MOVE_NONE || !listed(allowed, m)) return false;
  search_state.best_move = m;
  char score[32];
  format_score(score, sizeof score, tb_wdl_score(wdl, 0));
  if (!search_state.quiet) std::printf("info depth 1 seldepth 1%s nodes 1 tbhits 1 pv %s\n", score, move_to_uci(pos, m));
  answer_bestmove(pos, m, nullptr);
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

// The deepest iteration. A mate search without any other limit stops where no mate in N
// can be found any more: N moves and N - 1 replies are 2N - 1 plies, and two more leave
// room for the reductions and pruning that can hide a mate from a search of that depth.
static int depth_limit(const SearchLimits& limits, int side) {
  int max_depth = limits.depth > 0 ? limits.depth : MAX_SEARCH_DEPTH;
  const int32_t clock = side == WHITE ? limits.wtime : limits.btime;
  const bool other_limit = limits.depth > 0 || limits.movetime > 0 || limits.nodes > 0 || limits.infinite || clock > 0;
  if (limits.mate > 0 && !other_limit && limits.mate < MAX_SEARCH_DEPTH / 2) max_depth = 2 * limits.mate + 1;
  return max_depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : max_depth;
}

static int32_t search_line(SearchThread& t, int depth, int32_t prev) {
  SearchFrame* root = t.frames + ROOT_FRAME;
  if (depth < ASPIRATION_MIN_DEPTH) return alpha_beta(t, root, depth, -SCORE_INFINITE, SCORE_INFINITE, 1, 0);
  AspirationWindow w = aspiration_window(prev);
  int32_t score = alpha_beta(t, root, depth, w.alpha, w.beta, 1, 0);
  while (!search_stopped() && widen_window(w, score)) score = alpha_beta(t, root, depth, w.alpha, w.beta, 1, 0);
  return score;
}

// Each thread's own start: its copy of the root, its counters, its aged tables. The node
// count is reset by the main thread before the helpers wake, since it reads them all.
static void prepare_thread(SearchThread& t) {
  copy_position(t.pos, *search_plan.root);
  eval_state_sync(t.eval);
  // Every line starts from the root's entry; the entries above it are the last search's.
  t.eval.nnue.top = 0;
  t.seldepth = 0;
  t.root_depth = 0;
  t.completed_depth = 0;
  t.node_check = UINT64_MAX;
  std::memset(t.frames, 0, sizeof(t.frames));
  std::memcpy(t.root_exclusion.moves, search_plan.unlisted_moves, sizeof(Move) * search_plan.unlisted);
  t.root_exclusion.count = search_plan.unlisted;
  std::memset(t.lines, 0, sizeof(RootLine) * search_plan.line_count);
}

// One iteration's lines 0..line_count-1 into t.lines; returns how many were recorded. A
// line that the stop flag cut short is thrown away, and so are the lines after it, except
// in the main thread's first iteration, which nothing but a test can stop. The main thread
// prints each line (only the first unless the interface asked for several), and
// last_printed is the first move of the last line it printed.
static int search_lines(SearchThread& t, int depth, int previous_line_count, Move& last_printed) {
  const int unlisted = search_plan.unlisted;
  const SearchFrame* root = t.frames + ROOT_FRAME;
  int k = 0;
  for (; k < search_plan.line_count; ++k) {
    if (search_stopped()) break;
    for (int j = 0; j < k; ++j) t.root_exclusion.moves[unlisted + j] = t.lines[j].first_move;
    t.root_exclusion.count = unlisted + k;
    const int32_t prev = (depth > 1 && k < previous_line_count) ? t.lines[k].score : 0;
    const int32_t score = search_line(t, depth, prev);
    if (search_stopped() && (depth > 1 || t.index != 0)) break;
    if (root->pv_length == 0) break;
    RootLine& line = t.lines[k];
    line.first_move = root->pv[0];
    line.score = score;
    line.pv_length = root->pv_length;
    std::memcpy(line.pv, root->pv, sizeof(Move) * root->pv_length);
    if (k == 0) t.completed_depth = depth;
    if (t.index != 0 || k >= (multi_pv > 1 ? search_plan.line_count : 1)) continue;
    print_info(*search_plan.root, depth, k, score, line.pv, line.pv_length);
    last_printed = line.first_move;
  }
  t.root_exclusion.count = unlisted;
  return k;
}

// The iterations of one depth, counted in search_state.searching while they run.
static int search_depth(SearchThread& t, int depth, int previous_line_count, Move& last_printed) {
  t.root_depth = depth;
  search_state.searching[depth].fetch_add(1, std::memory_order_relaxed);
  const int k = search_lines(t, depth, previous_line_count, last_printed);
  search_state.searching[depth].fetch_sub(1, std::memory_order_relaxed);
  return k;
}

// Helpers that all searched the same depth at the same time would only repeat each other's
// work in step. A helper therefore leaves a depth that half of the threads are searching
// already to them and goes on to the next, and starts that one from what they have
// stored. Measured on the bench positions, this reached depth 19 on four threads in 0.40
// of one thread's time, against 0.48 without it and 0.55 with every other helper
// searching only every other depth.
void helper_search(SearchThread& t) {
  history_age(t.history);
  prepare_thread(t);
  int previous_line_count = 0;
  Move unused = MOVE_NONE;
  const int max_depth = search_plan.max_depth;
  const int threads = search_plan.threads;
  for (int depth = 1; depth <= max_depth; ++depth) {
    if (search_stopped()) break;
    while (depth < max_depth && 2 * search_state.searching[depth].load(std::memory_order_relaxed) >= threads) ++depth;
    search_depth(t, depth, previous_line_count, unused);
    previous_line_count = search_plan.line_count;
    if (t.lines[0].pv_length == 0) break;
  }
  // The main thread's own last iteration would only repeat this one, shallower by the
  // plies it still lacks, when the move played comes from the deepest thread (with one
  // line; several lines are all the main thread's).
  if (BEST_MOVE_RULE != BEST_OF_MAIN_THREAD && search_plan.line_count == 1 && t.completed_depth == max_depth)
    search_state.last_depth_done.store(true, std::memory_order_relaxed);
}

const SearchThread& best_thread(int threads, BestMoveRule rule) {
  const SearchThread& main = main_thread();
  if (rule == BEST_OF_MAIN_THREAD || threads <= 1 || search_plan.line_count != 1) return main;
  if (rule == BEST_OF_DEEPEST) {
    const SearchThread* deepest = &main;
    for (int i = 1; i < threads; ++i)
      if (pool.threads[i]->completed_depth > deepest->completed_depth) deepest = pool.threads[i];
    return *deepest;
  }
  // Each thread that finished an iteration votes for its move, with a weight that grows
  // with how much deeper it got than the shallowest voter and how far its score lies above
  // the lowest: a deeper result has seen more, and several threads that agree on a move
  // outweigh one that is a little deeper.
  int32_t shallowest = MAX_PLY, lowest = SCORE_INFINITE;
  for (int i = 0; i < threads; ++i) {
    const SearchThread& t = *pool.threads[i];
    if (t.completed_depth == 0) continue;
    if (t.completed_depth < shallowest) shallowest = t.completed_depth;
    if (t.lines[0].score < lowest) lowest = t.lines[0].score;
  }
  auto weight = [&](const SearchThread& t) {
    return int64_t(t.completed_depth - shallowest + 1) * (t.lines[0].score - lowest + 20);
  };
  const SearchThread* best = &main;
  int64_t best_votes = -1;
  for (int i = 0; i < threads; ++i) {
    const SearchThread& t = *pool.threads[i];
    if (t.completed_depth == 0) continue;
    int64_t votes = 0;
    for (int j = 0; j < threads; ++j) {
      const SearchThread& u = *pool.threads[j];
      if (u.completed_depth > 0 && u.lines[0].first_move == t.lines[0].first_move) votes += weight(u);
    }
    // The winning move's line is reported from its deepest thread, the main thread first.
    if (votes > best_votes || (votes == best_votes && t.completed_depth > best->completed_depth)) {
      best_votes = votes;
      best = &t;
    }
  }
  return *best;
}

void run_search(Position& pos, const SearchLimits& limits, int threads) {
  SearchThread& t = main_thread();
  search_state.stop = false;
  search_state.pondering = limits.ponder != 0;
  search_state.quiet = limits.quiet != 0;
  search_state.best_move = MOVE_NONE;
  search_state.nodes = 0;
  t.nodes.store(0, std::memory_order_relaxed);

  allocate_time(time_budget, limits, pos.side);
  tt_new_search();
  history_age(t.history);

  // A level searches and chooses in the tables' endings too, as players do; the probes in
  // the tree still keep it from throwing a table result away unseen. It plays alike
  // whatever the Threads option says, on the main thread alone.
  const StrengthLevel level = level_for_search(limits);
  if (level.active || threads < 1) threads = 1;
  if (threads > pool.size) threads = pool.size;
  search_plan.root = &pos;
  search_plan.threads = 1;
  MoveList root_moves, allowed;
  generate_legal_moves(pos, root_moves);
  RootExclusion& unlisted_list = t.root_exclusion;
  int unlisted = restrict_root(root_moves, limits, allowed, unlisted_list);
  if (!level.active && root_tablebase_move(pos, allowed)) return;
  if (root_moves.count == 0) {
    answer_bestmove(pos, MOVE_NONE, nullptr);
    return;
  }

  int max_depth = depth_limit(limits, pos.side);
  int wanted_lines = multi_pv;
  if (level.active) {
    unlisted = level_screen_root(pos, allowed, unlisted_list, unlisted);
    if (level.depth_limit < max_depth) max_depth = level.depth_limit;
    if (!time_budget.node_limit || level.node_limit < time_budget.node_limit) time_budget.node_limit = level.node_limit;
    if (level.lines > wanted_lines) wanted_lines = level.lines;
  }
  const int32_t mate_score = mate_target(limits);
  int line_count = wanted_lines < allowed.count ? wanted_lines : allowed.count;
  if (line_count > MAX_LINES) line_count = MAX_LINES;
  if (line_count < 1) line_count = 1;

  search_plan.threads = threads;
  search_plan.max_depth = max_depth;
  search_plan.line_count = line_count;
  search_plan.unlisted = unlisted;
  std::memcpy(search_plan.unlisted_moves, unlisted_list.moves, sizeof(Move) * unlisted);
  prepare_thread(t);
  if (time_budget.node_limit) t.node_check = 0;  // the first look sets the next
  for (std::atomic<int32_t>& n : search_state.searching) n.store(0, std::memory_order_relaxed);
  search_state.last_depth_done.store(false, std::memory_order_relaxed);
  if (threads > 1) {
    for (int i = 1; i < threads; ++i) pool.threads[i]->nodes.store(0, std::memory_order_relaxed);
    pool_start(JOB_SEARCH, threads);
  }

  int level_depth = 0;
  Move last_printed = MOVE_NONE;
  int previous_line_count = 0;
  for (int depth = 1; depth <= max_depth; ++depth) {
    if (search_stopped()) break;
    const int k = search_depth(t, depth, previous_line_count, last_printed);
    if (level.active && k == line_count) {
      std::memcpy(level_lines, t.lines, sizeof(RootLine) * line_count);
      level_depth = depth;
    }
    previous_line_count = line_count;
    if (t.lines[0].pv_length == 0) break;
    search_state.best_move = t.lines[0].first_move;
    if (t.lines[0].score >= mate_score) break;
    if (elapsed_ms() >= time_budget.soft_limit) break;
    if (time_budget.node_limit && pool_nodes(threads) >= time_budget.node_limit) break;
    if (!search_state.quiet) poll_input();
    if (search_stopped()) break;
  }
  if (threads > 1) {
    search_state.stop = true;
    pool_wait();
  }
  search_state.nodes = pool_nodes(threads);

  const RootLine* played = t.lines;
  if (level_depth > 0) {
    const int k = level_choose_line(level_lines, line_count, level);
    played = level_lines + k;
    search_state.best_move = played->first_move;
    int32_t glance = 0;
    const Move lapse = level_lapses(level) ? level_glance_move(pos, allowed, t.eval, glance) : MOVE_NONE;
    // The last info line names the move played, so that the interface shows its line.
    if (lapse != MOVE_NONE && lapse != played->first_move) {
      search_state.best_move = lapse;
      played = nullptr;
      print_info(pos, 1, 0, glance, &lapse, 1);
    } else if (played->first_move != last_printed) {
      print_info(pos, level_depth, k, played->score, played->pv, played->pv_length);
    }
  } else if (threads > 1 && t.completed_depth > 0) {
    // A deeper line, or another move, than the main thread printed last: the last info line
    // is the one played, with the selective depth of all the threads.
    const SearchThread& best = best_thread(threads, BEST_MOVE_RULE);
    const bool other = best.completed_depth > t.completed_depth || best.lines[0].first_move != t.lines[0].first_move;
    if (&best != &t && other) {
      for (int i = 1; i < threads; ++i)
        if (pool.threads[i]->seldepth > t.seldepth) t.seldepth = pool.threads[i]->seldepth;
      played = best.lines;
      search_state.best_move = played->first_move;
      print_info(pos, best.completed_depth, 0, played->score, played->pv, played->pv_length);
    }
  }
  if (search_state.best_move == MOVE_NONE) search_state.best_move = allowed.moves[0];
  answer_bestmove(pos, search_state.best_move, played);
}
