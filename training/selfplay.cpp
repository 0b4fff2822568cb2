#include "selfplay.h"

#include <algorithm>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "ordering/history.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

namespace {

// Why each number is what it is:
// - OPENING_PLIES: eight or nine random plies give millions of different openings (and
//   both sides to move first) while leaving most of them playable.
// - OPENING_MAX_SCORE: an opening the search already sees as lost teaches little and ends
//   in a few moves; it is drawn again. The verification search (--verify-nodes) looks
//   again, deeper, at an opening the first search let through.
// - WIN_SCORE over WIN_PLIES: both sides agree for two moves each that the game is won;
//   the rest of such a game costs time and says nothing new.
// - DRAW_SCORE over DRAW_PLIES from DRAW_MIN_PLY: a dead level middle game or ending.
// - RECORD_MAX_SCORE: beyond it the win probability is saturated and the score says little
//   about the position.
// - MAX_GAME_PLIES: stays far inside the position's history of MAX_HISTORY plies.
// - SOFT_NODES_CAP: a soft budget finishes the depth during which it ran out; a depth
//   rarely costs more than three times the one before, so eight times the budget bounds
//   the rare explosion without cutting ordinary depths short.
constexpr int OPENING_PLIES = 8;
constexpr int OPENING_MAX_SCORE = 400;
constexpr int WIN_SCORE = 1000;
constexpr int WIN_PLIES = 4;
constexpr int DRAW_SCORE = 10;
constexpr int DRAW_PLIES = 12;
constexpr int DRAW_MIN_PLY = 80;
constexpr int RECORD_MAX_SCORE = 3000;
constexpr int MAX_GAME_PLIES = 400;
constexpr int SOFT_NODES_CAP = 8;

// One search of pos at the budget; the score is from the side to move. A soft budget
// deepens one depth at a time, the table kept, until a depth has passed it.
Move search(Position& pos, int nodes, int soft_nodes, int& score) {
  SearchLimits limits = {};
  limits.quiet = 1;
  static SharedSearch record;  // reads no input
  if (soft_nodes <= 0) {
    limits.nodes = nodes;
    run_search(record, pos, limits);
    score = main_thread().lines[0].score;
    return record.state.best_move;
  }
  uint64_t spent = 0;
  Move best = 0;
  for (int depth = 1; depth < MAX_PLY; ++depth) {
    limits.depth = depth;
    limits.nodes = static_cast<int64_t>(soft_nodes) * SOFT_NODES_CAP - static_cast<int64_t>(spent);
    run_search(record, pos, limits);
    spent += record.state.nodes;
    best = record.state.best_move;
    score = main_thread().lines[0].score;
    if (spent >= static_cast<uint64_t>(soft_nodes) || score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) break;
  }
  return best;
}

bool threefold(const Position& pos) {
  int seen = 0;
  const int h = pos.history_len;
  for (int i = h - 2; i >= h - pos.halfmove_clock && i >= 0; i -= 2)
    if (pos.history[i].key == pos.key && ++seen == 2) return true;
  return false;
}

// The result from White's side when the game is over in pos, else -1.
int game_over(Position& pos) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  if (legal.count == 0) {
    if (!in_check(pos)) return RESULT_DRAW;
    return pos.side == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
  }
  if (pos.halfmove_clock >= 100 || threefold(pos) || insufficient_material(pos)) return RESULT_DRAW;
  return -1;
}

// The tables' verdict from White's side, -1 when they do not hold the position. A win
// that the fifty-move rule spoils is a draw, as in a real game.
int tablebase_result(const Position& pos) {
  if (!tb_piece_limit || pos.castling || popcount(pos.occupied) > tb_piece_limit) return -1;
  int wdl;
  if (!tb_probe_wdl(pos, &wdl)) return -1;
  if (wdl > -2 && wdl < 2) return RESULT_DRAW;
  const bool side_wins = wdl == 2;
  return side_wins == (pos.side == WHITE) ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
}

void clear_game_tables() {
  tt_clear();
  EvalState& eval = main_thread().eval;
  history_clear(main_thread().history);
  std::memset(eval.evals, 0, sizeof eval.evals);
  std::memset(eval.pawns, 0, sizeof eval.pawns);
}

bool undecided(int score) { return score >= -OPENING_MAX_SCORE && score <= OPENING_MAX_SCORE; }

// A playable opening: random legal plies from the start, drawn again while the result is
// over or already decided for one side, at the game's budget and then, when asked, at the
// verification search's.
void play_opening(Position& pos, uint64_t& rng, const DataSettings& d) {
  for (;;) {
    set_fen(pos, START_FEN);
    const int plies = OPENING_PLIES + static_cast<int>(splitmix(rng) & 1);
    bool ok = true;
    for (int i = 0; i < plies && ok; ++i) {
      MoveList legal;
      generate_legal_moves(pos, legal);
      if (legal.count == 0) {
        ok = false;
        break;
      }
      make_move(pos, legal.moves[splitmix(rng) % static_cast<uint64_t>(legal.count)]);
    }
    if (!ok || game_over(pos) >= 0) continue;
    clear_game_tables();
    int score;
    search(pos, d.nodes, d.soft_nodes, score);
    if (!undecided(score)) continue;
    if (d.verify_nodes > 0) {
      clear_game_tables();
      search(pos, d.verify_nodes, 0, score);
      if (!undecided(score)) continue;
    }
    return;
  }
}

// The record of pos when the data keeps it: a quiet best move, not in check, a score that
// still says something.
bool keep_position(Position& pos, Move best, int white_score, TrainingRecord& r) {
  const bool quiet = !is_capture(best) && !is_promotion(best);
  return quiet && !in_check(pos) && white_score > -RECORD_MAX_SCORE && white_score < RECORD_MAX_SCORE &&
         pack_record(pos, white_score, pos.history_len, r);
}


}  // namespace

void play_game(const DataSettings& d, uint32_t g, std::vector<TrainingRecord>& out) {
  static Position pos;
  uint64_t rng = d.seed * 0xD1B54A32D192ED03ULL ^ (static_cast<uint64_t>(g) + 1) * 0x8CB92BA72F3D8DD7ULL;
  play_opening(pos, rng, d);
  clear_game_tables();

  const size_t first = out.size();
  int result = -1;
  int win_run = 0, draw_run = 0;
  for (int ply = 0; result < 0; ++ply) {
    result = game_over(pos);
    if (result < 0) result = tablebase_result(pos);
    if (result >= 0) break;
    if (ply >= MAX_GAME_PLIES) {
      result = RESULT_DRAW;
      break;
    }
    int score;
    const Move best = search(pos, d.nodes, d.soft_nodes, score);
    const int white_score = pos.side == WHITE ? score : -score;

    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) {
      result = white_score > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    TrainingRecord r;
    if (keep_position(pos, best, white_score, r)) out.push_back(r);

    // A win needs the same sign on consecutive plies, from both sides' searches.
    if (white_score >= WIN_SCORE)
      win_run = win_run > 0 ? win_run + 1 : 1;
    else if (white_score <= -WIN_SCORE)
      win_run = win_run < 0 ? win_run - 1 : -1;
    else
      win_run = 0;
    if (win_run >= WIN_PLIES || win_run <= -WIN_PLIES) {
      result = win_run > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    draw_run = (white_score >= -DRAW_SCORE && white_score <= DRAW_SCORE) ? draw_run + 1 : 0;
    if (pos.history_len >= DRAW_MIN_PLY && draw_run >= DRAW_PLIES) {
      result = RESULT_DRAW;
      break;
    }
    make_move(pos, best);
    // The game's history only grows; the search needs its reserve of entries above it.
    if (pos.history_len >= MAX_HISTORY - HISTORY_SEARCH_RESERVE) trim_history(pos, 256);
  }
  for (size_t i = first; i < out.size(); ++i) out[i].result = static_cast<uint8_t>(result);
}

void rescore_block(const DataSettings& d, const std::vector<TrainingRecord>& in, uint32_t b,
                   std::vector<TrainingRecord>& out) {
  static Position pos;
  clear_game_tables();
  const size_t first = size_t(b) * RESCORE_BLOCK, last = std::min(in.size(), first + RESCORE_BLOCK);
  for (size_t i = first; i < last; ++i) {
    set_fen(pos, record_fen(in[i]).c_str());
    if (game_over(pos) >= 0) continue;
    int score;
    const Move best = search(pos, d.nodes, d.soft_nodes, score);
    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) continue;
    TrainingRecord r;
    if (!keep_position(pos, best, pos.side == WHITE ? score : -score, r)) continue;
    r.result = in[i].result;
    r.ply = in[i].ply;
    out.push_back(r);
  }
}
