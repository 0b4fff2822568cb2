// A root the tables hold: the quick table move of clocked play, and for an analysis the
// tables' ranking of the root moves and the verdicts its lines report.
#include "search/root_tablebase.h"

#include <cstdio>

#include "movegen/movegen.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/report.h"
#include "search/thread.h"
#include "search/wdl.h"
#include "tablebase/tablebase.h"

// The tablebase answers the root outright when it holds the position and its move is one
// the search may play.
bool root_tablebase_move(SharedSearch& s, Position& pos, const MoveList& allowed) {
  if (!tb_covers(pos)) return false;
  Move m = MOVE_NONE;
  int wdl = 0;
  if (!tb_root_move(pos, &m, &wdl) || m == MOVE_NONE || !move_listed(allowed, m)) return false;
  s.state.best_move = m;
  const int32_t verdict = tb_wdl_score(tb_verdict(wdl), 0);
  char score[64];
  const int n = format_score(score, sizeof score, verdict);
  if (show_wdl && n > 0) format_wdl(score + n, sizeof score - n, pos, verdict, true);
  if (!s.state.quiet) std::printf("info depth 1 seldepth 1%s nodes 1 tbhits 1 pv %s\n", score, move_to_uci(pos, m));
  answer_bestmove(s, pos, m, nullptr);
  return true;
}

// An analysis of a root the tables hold: every move is ranked, and until the search sees
// a mate each line reports its move's verdict. Only the moves that keep the root's best
// verdict are searched for the first lines; further lines take the others. Returns how
// many of the allowed root moves keep the verdict, best_wdl (0 when the tables do not hold
// the root).
int rank_root_moves(SharedSearch& s, Position& pos, const MoveList& allowed, int& best_wdl) {
  s.ranked = false;
  if (!tb_covers(pos) || !tb_rank_root(pos, s.ranking)) return 0;
  s.ranked = true;
  SearchThread& t = main_thread();
  t.tb_hits.store(t.tb_hits.load(std::memory_order_relaxed) + static_cast<uint64_t>(s.ranking.count),
                  std::memory_order_relaxed);
  best_wdl = -2;
  for (int i = 0; i < s.ranking.count; ++i)
    if (move_listed(allowed, s.ranking.moves[i].move) && s.ranking.moves[i].wdl > best_wdl)
      best_wdl = s.ranking.moves[i].wdl;
  int keeping = 0;
  for (int i = 0; i < s.ranking.count; ++i)
    if (move_listed(allowed, s.ranking.moves[i].move) && s.ranking.moves[i].wdl == best_wdl) ++keeping;
  return keeping;
}

static const TbRankedMove* ranked_move(const SharedSearch& s, Move m) {
  for (int i = 0; i < s.ranking.count; ++i)
    if (s.ranking.moves[i].move == m) return &s.ranking.moves[i];
  return nullptr;
}

bool keeps_verdict(const SharedSearch& s, Move m, int best_wdl) {
  const TbRankedMove* r = ranked_move(s, m);
  return r && r->wdl == best_wdl;
}

// The pv plays out, move by move legally, into a checkmate at the distance the score says.
static bool pv_shows_mate(Position& pos, const RootLine& line) {
  const int32_t magnitude = line.score < 0 ? -line.score : line.score;
  if (magnitude < SCORE_MATE_MIN || line.pv_length != SCORE_MATE - magnitude) return false;
  int played = 0;
  while (played < line.pv_length && move_is_legal(pos, line.pv[played])) make_move(pos, line.pv[played++]);
  bool mate = false;
  if (played == line.pv_length) {
    MoveList replies;
    generate_legal_moves(pos, replies);
    mate = replies.count == 0 && in_check(pos);
  }
  while (played > 0) unmake_move(pos, line.pv[--played]);
  return mate;
}

int32_t reported_score(const SharedSearch& s, Position& pos, const RootLine& line, bool& verdict) {
  verdict = false;
  if (!s.ranked) return line.score;
  if (pv_shows_mate(pos, line)) return line.score;
  const TbRankedMove* r = ranked_move(s, line.first_move);
  if (!r) return line.score;
  verdict = true;
  return tb_wdl_score(r->wdl, 0);
}

void print_line(SharedSearch& s, Position& pos, int depth, int k, const RootLine& line) {
  bool verdict;
  const int32_t score = reported_score(s, pos, line, verdict);
  print_info(s, pos, depth, k, score, line.pv, line.pv_length, verdict);
}

void sort_lines(const SharedSearch& s, Position& pos, RootLine* lines, int count) {
  int32_t key[MAX_LINES];
  int32_t rank[MAX_LINES];
  for (int i = 0; i < count; ++i) {
    bool verdict;
    key[i] = reported_score(s, pos, lines[i], verdict);
    const TbRankedMove* r = s.ranked ? ranked_move(s, lines[i].first_move) : nullptr;
    rank[i] = r ? r->rank : 0;
  }
  for (int i = 1; i < count; ++i) {
    const RootLine line = lines[i];
    const int32_t k = key[i], r = rank[i];
    int j = i;
    for (; j > 0 && (key[j - 1] < k || (key[j - 1] == k && rank[j - 1] < r)); --j) {
      lines[j] = lines[j - 1];
      key[j] = key[j - 1];
      rank[j] = rank[j - 1];
    }
    lines[j] = line;
    key[j] = k;
    rank[j] = r;
  }
}
