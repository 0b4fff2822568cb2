// What a search tells the interface: the info lines of its lines, the currmove reports and
// the one bestmove line, each written whole in one go.
#include "search/report.h"

#include <cstdio>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/wdl.h"
#include "tablebase/tablebase.h"

int format_score(char* buf, size_t cap, int32_t score) {
  if (score >= SCORE_MATE_MIN) return std::snprintf(buf, cap, " score mate %d", (SCORE_MATE + 1 - score) / 2);
  if (score <= -SCORE_MATE_MIN) return std::snprintf(buf, cap, " score mate %d", -((score + SCORE_MATE + 1) / 2));
  const int32_t magnitude = score < 0 ? -score : score;
  if (magnitude >= SCORE_MATE_BOUND) {
    const int32_t plies = SCORE_TB_WIN - magnitude > 0 ? SCORE_TB_WIN - magnitude : 0;
    score = score < 0 ? plies - TB_WIN_CP : TB_WIN_CP - plies;
  }
  return std::snprintf(buf, cap, " score cp %d", score);
}

// Material in pawn units as the win/draw/loss model counts it.
static int model_material(const Position& pos) {
  static const int VALUE[5] = {1, 3, 3, 5, 9};
  int material = 0;
  for (int type = PAWN; type <= QUEEN; ++type)
    material += VALUE[type] * popcount(pos.pieces[make_piece(WHITE, type)] | pos.pieces[make_piece(BLACK, type)]);
  return material;
}

// A root that no play can win is as certain a draw as a table's verdict; the model, fitted
// to games that had something left to play for, would give it wins and losses.
int format_wdl(char* buf, size_t cap, const Position& pos, int32_t score, bool verdict) {
  const bool certain = verdict || known_draw(pos);
  const WdlChances c = certain ? wdl_of_verdict(score) : wdl_of_score(score, model_material(pos));
  return std::snprintf(buf, cap, " wdl %d %d %d", c.win, c.draw, c.loss);
}

void print_info(const SharedSearch& s, const Position& pos, int depth, int line_index, int32_t score,
                const Move* pv, int pv_length, bool verdict) {
  if (s.state.quiet) return;
  const int64_t elapsed = budget_elapsed_ms(s.budget);
  const int threads = s.plan.threads > 0 ? s.plan.threads : 1;
  const uint64_t nodes = pool_nodes(threads);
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
  if (show_wdl) add(format_wdl(buf + n, cap - n, pos, score, verdict));
  add(std::snprintf(buf + n, cap - n, " nodes %llu nps %llu time %lld hashfull %d", (unsigned long long)nodes,
                    (unsigned long long)nps, (long long)elapsed, tt_hashfull()));
  if (tb_piece_limit) add(std::snprintf(buf + n, cap - n, " tbhits %llu", (unsigned long long)pool_tb_hits(threads)));
  add(std::snprintf(buf + n, cap - n, " pv"));
  if (pv_length > MAX_PLY) pv_length = MAX_PLY;
  for (int i = 0; i < pv_length; ++i) add(std::snprintf(buf + n, cap - n, " %s", move_to_uci(pos, pv[i])));
  add(std::snprintf(buf + n, cap - n, "\n"));
  std::fputs(buf, stdout);
  std::fflush(stdout);
}

// The reply the interface may ponder on: the pv's second move, else what the tables hold
// for the position after best (the hash move, or the tablebase move inside the tables).
static Move ponder_move(Position& pos, Move best, const RootLine* line) {
  if (line && line->pv_length >= 2 && line->first_move == best) return line->pv[1];
  make_move(pos, best);
  Move reply = MOVE_NONE;
  TTEntry e;
  if (tt_probe(pos.key, 1, e) && e.move != MOVE_NONE && move_is_legal(pos, e.move))
    reply = e.move;
  else if (tb_covers(pos))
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

void answer_bestmove(SharedSearch& s, Position& pos, Move best, const RootLine* line) {
  if (s.state.quiet) return;
  if (s.state.pondering && s.input.wait_for_ponder_end) s.input.wait_for_ponder_end(s);
  print_bestmove(pos, best, line);
  lag_watch_answered(lag_watch, now_ms());
  if (s.input.answered) s.input.answered();
}

void report_root_move(const SharedSearch& s, const Position& pos, Move m, int number) {
  if (s.state.quiet || budget_elapsed_ms(s.budget) < CURRMOVE_AFTER_MS) return;
  char text[96];
  std::snprintf(text, sizeof text, "info depth %d currmove %s currmovenumber %d\n", main_thread().root_depth,
                move_to_uci(pos, m), number);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void answer_no_move(SharedSearch& s, Position& pos) {
  if (s.state.quiet) return;
  const int32_t score = in_check(pos) ? -SCORE_MATE : 0;
  char text[64];
  const int n = format_score(text, sizeof text, score);
  if (show_wdl && n > 0) format_wdl(text + n, sizeof text - n, pos, score, true);
  std::printf("info depth 0%s\n", text);
  answer_bestmove(s, pos, MOVE_NONE, nullptr);
}
