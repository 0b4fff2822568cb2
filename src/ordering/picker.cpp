// Staged move picker. Later stages are generated only when the earlier ones are used up,
// so a cut-off on the table move or a good capture saves the quiet-move generation.
#include "ordering/picker.h"

#include "movegen/movegen.h"
#include "ordering/see.h"
#include "ordering/history.h"

// Only the pointer to history is kept, so the tables must outlive the picker. In check the table
// move gets no stage of its own: generate_evasions ranks it first in the single list instead.
void picker_init(MovePicker& mp, const HistoryTables& history, bool in_check, Move tt_move, int ply, int prev_piece,
                 int prev_to) {
  mp.history = &history;
  mp.stage = in_check ? STAGE_EVASIONS : STAGE_TT_MOVE;
  mp.tt_move = tt_move;
  mp.ply = ply;
  mp.prev_piece = prev_piece;
  mp.prev_to = prev_to;
  mp.count = 0;
  mp.index = 0;
  mp.bad_count = 0;
  mp.bad_index = 0;
}

namespace {

// The parts of a quiet move's score that every move of the node shares, read once per list.
struct QuietScorer {
  const HistoryValue (*history)[64];  // the side to move's [from][to]
  const HistoryValue (*cont)[64];     // [piece][to] after the previous move; null without one
  Move killer1;
  Move killer2;
  Move counter;  // MOVE_NONE without a previous move, which matches no move
};

// Without a previous move neither the continuation nor the counter table may be indexed, so both
// lookups are replaced by values that add nothing.
QuietScorer quiet_scorer(const HistoryTables& h, const Position& pos, int ply, int prev_piece, int prev_to) {
  const bool prev = prev_piece != NO_PIECE;
  return QuietScorer{h.main[pos.side], prev ? h.continuation[prev_piece][prev_to] : nullptr, h.killers[ply][0],
                     h.killers[ply][1], prev ? h.counters[prev_piece][prev_to] : MOVE_NONE};
}

// The two history terms together stay within +-32768, less than half the 100000 between bonuses,
// so no history can lift a second killer above the first. A move that fits several classes gets
// only the first bonus.
inline int32_t score_quiet(const QuietScorer& q, const Position& pos, Move m) {
  const int from = move_from(m);
  const int to = move_to(m);
  int32_t score = q.history[from][to];
  const int pc = pos.board[from];
  if (q.cont && pc != NO_PIECE) score += q.cont[pc][to];
  if (m == q.killer1) return score + KILLER_1_BONUS;
  if (m == q.killer2) return score + KILLER_2_BONUS;
  if (m == q.counter) return score + COUNTER_MOVE_BONUS;
  return score;
}

}  // namespace

int32_t quiet_move_score(const HistoryTables& history, const Position& pos, Move m, int ply, int prev_piece,
                         int prev_to) {
  return score_quiet(quiet_scorer(history, pos, ply, prev_piece, prev_to), pos, m);
}

// The table move was handed out before this stage, so its copy gets a score that next_move filters
// out.
static void score_tactical(MovePicker& mp, const Position& pos) {
  for (int i = 0; i < mp.count; ++i) {
    Move m = mp.moves[i];
    mp.scores[i] = m == mp.tt_move ? SCORE_TT_DUPLICATE : see(pos, m);
  }
}

// Overwrites the tactical moves in mp.moves, so the losing captures must already have been copied
// to bad_captures.
static void generate_quiets(MovePicker& mp, const Position& pos) {
  const int n = static_cast<int>(generate_quiet_moves(pos, mp.moves) - mp.moves);
  mp.count = n;
  const QuietScorer q = quiet_scorer(*mp.history, pos, mp.ply, mp.prev_piece, mp.prev_to);
  for (int i = 0; i < n; ++i) {
    Move m = mp.moves[i];
    mp.scores[i] = m == mp.tt_move ? SCORE_TT_DUPLICATE : score_quiet(q, pos, m);
  }
}

static void generate_evasions(MovePicker& mp, const Position& pos) {
  mp.count = static_cast<int32_t>(generate_all_moves(pos, mp.moves) - mp.moves);
  const QuietScorer q = quiet_scorer(*mp.history, pos, mp.ply, mp.prev_piece, mp.prev_to);
  for (int i = 0; i < mp.count; ++i) {
    Move m = mp.moves[i];
    int32_t s;
    if (m == mp.tt_move) {
      s = EVASION_TT_MOVE;
    } else if (is_capture(m)) {
      int32_t v = see(pos, m);
      // An exchange of +100 scores 1000100 and one of -200 scores -500200, below every quiet move.
      // last_move_exchange subtracts the base again to recover the -200.
      s = v >= 0 ? v + EVASION_GOOD_CAPTURE : v + EVASION_BAD_CAPTURE;
    } else if (is_promotion(m)) {
      s = EVASION_QUIET_PROMOTION;
    } else {
      s = score_quiet(q, pos, m);
    }
    mp.scores[i] = s;
  }
}

// Moves the best remaining entry to the front of the remainder and hands it out.
static inline Move take_best(MovePicker& mp, int32_t& score) {
  int i = pick_best(mp.scores, mp.index, mp.count);
  Move m = mp.moves[i];
  score = mp.scores[i];
  // The swap leaves the chosen move's score at index - 1, where last_move_non_losing and
  // last_move_exchange look for it.
  mp.moves[i] = mp.moves[mp.index];
  mp.scores[i] = mp.scores[mp.index];
  mp.moves[mp.index] = m;
  mp.scores[mp.index] = score;
  ++mp.index;
  return m;
}

// Generating stages fill the list and loop on to the next stage; the others return one move and
// resume there on the next call. pos must therefore be the same position at each call for a node.
Move next_move(MovePicker& mp, const Position& pos, bool skip_quiets) {
  for (;;) {
    switch (mp.stage) {
      case STAGE_TT_MOVE:
        // The stage moves on before the return, or the next call would hand out the table move
        // again.
        mp.stage = STAGE_GEN_CAPTURES;
        if (is_pseudo_legal(pos, mp.tt_move)) return mp.tt_move;
        mp.tt_move = MOVE_NONE;
        break;

      case STAGE_GEN_CAPTURES:
        mp.count = static_cast<int32_t>(generate_tactical_moves(pos, mp.moves) - mp.moves);
        score_tactical(mp, pos);
        mp.index = 0;
        mp.stage = STAGE_GOOD_CAPTURES;
        break;

      case STAGE_GOOD_CAPTURES:
        while (mp.index < mp.count) {
          int32_t score;
          Move m = take_best(mp, score);
          if (score <= SCORE_TT_DUPLICATE) continue;
          // The stage stays STAGE_GOOD_CAPTURES on this return, which tells last_move_non_losing
          // that the move loses nothing. After the first negative score the loop only drains the
          // rest into the deferred list.
          if (score >= 0) return m;
          // Taken best-first, so the deferred list is already in falling exchange order.
          mp.bad_values[mp.bad_count] = score;
          mp.bad_captures[mp.bad_count++] = m;
        }
        mp.stage = STAGE_GEN_QUIETS;
        break;

      case STAGE_GEN_QUIETS:
        // skip_quiets is read afresh on each call: set by now, it saves the generation; set later,
        // it drops the quiet moves still left, and clearing it does not bring them back.
        if (skip_quiets) {
          mp.stage = STAGE_BAD_CAPTURES;
          break;
        }
        generate_quiets(mp, pos);
        mp.index = 0;
        mp.stage = STAGE_QUIETS;
        break;

      case STAGE_QUIETS:
        if (!skip_quiets) {
          while (mp.index < mp.count) {
            int32_t score;
            Move m = take_best(mp, score);
            if (score > SCORE_TT_DUPLICATE) return m;
          }
        }
        mp.stage = STAGE_BAD_CAPTURES;
        break;

      case STAGE_BAD_CAPTURES:
        // Advancing bad_index keeps the returned move's exchange value at bad_index - 1 for
        // last_move_exchange.
        if (mp.bad_index < mp.bad_count) return mp.bad_captures[mp.bad_index++];
        mp.stage = STAGE_DONE;
        return MOVE_NONE;

      case STAGE_EVASIONS:
        generate_evasions(mp, pos);
        mp.index = 0;
        mp.stage = STAGE_ALL_MOVES;
        break;

      case STAGE_ALL_MOVES:
        // Nothing is filtered here, as the table move has not been returned before, and
        // skip_quiets has no effect in check.
        if (mp.index < mp.count) {
          int32_t score;
          return take_best(mp, score);
        }
        mp.stage = STAGE_DONE;
        return MOVE_NONE;

      default:
        return MOVE_NONE;
    }
  }
}
