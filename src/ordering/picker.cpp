// Staged move picker. Later stages are generated only when the earlier ones are used up,
// so a cut-off on the table move or a good capture saves the quiet-move generation.
#include "ordering/picker.h"

#include "movegen/movegen.h"
#include "ordering/see.h"
#include "search/history.h"

void picker_init(MovePicker& mp, bool in_check, Move tt_move, int ply, int prev_piece, int prev_to) {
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

QuietScorer quiet_scorer(const Position& pos, int ply, int prev_piece, int prev_to) {
  const bool prev = prev_piece != NO_PIECE;
  return QuietScorer{history_table[pos.side], prev ? continuation_history[prev_piece][prev_to] : nullptr,
                     killer_table[ply][0], killer_table[ply][1],
                     prev ? counter_move_table[prev_piece][prev_to] : MOVE_NONE};
}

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

int32_t quiet_move_score(const Position& pos, Move m, int ply, int prev_piece, int prev_to) {
  return score_quiet(quiet_scorer(pos, ply, prev_piece, prev_to), pos, m);
}

// Cheap sanity test of a table move; whether the piece can really go there is not
// checked. The special kinds get the extra test that make_move relies on (the piece,
// the en-passant square, the right), so even a key collision cannot hand make_move a
// move it would corrupt the board with.
static bool tt_move_plausible(const Position& pos, Move m) {
  if (m == MOVE_NONE || m == MOVE_NULL) return false;
  const int from = move_from(m);
  const int to = move_to(m);
  const int kind = move_kind(m);
  const int mover = pos.board[from];
  if (mover == NO_PIECE || piece_color(mover) != pos.side) return false;
  const int target = pos.board[to];
  if (kind & 4) {
    if (kind != KIND_EN_PASSANT && (target == NO_PIECE || piece_color(target) == pos.side)) return false;
  } else if (kind != KIND_CASTLE_KING && kind != KIND_CASTLE_QUEEN && target != NO_PIECE) {
    return false;
  }
  switch (kind) {
    case 6:
    case 7:
      return false;
    case KIND_EN_PASSANT:
      return piece_type(mover) == PAWN && to == pos.ep_square;
    case KIND_CASTLE_KING:
    case KIND_CASTLE_QUEEN: {
      // Only a castling the generator could produce: the right, its king and target
      // squares, and an empty path.
      const int i = castling_index(pos.side, m);
      return (pos.castling & (1 << i)) && m == pos.castling_rules[i].move &&
             !(pos.occupied & pos.castling_rules[i].must_be_empty);
    }
    default:
      if (kind & 8) {
        const int last_rank = pos.side == WHITE ? 7 : 0;
        return piece_type(mover) == PAWN && rank_of(to) == last_rank;
      }
      return true;
  }
}

static void score_tactical(MovePicker& mp, const Position& pos) {
  for (int i = 0; i < mp.count; ++i) {
    Move m = mp.moves[i];
    mp.scores[i] = m == mp.tt_move ? SCORE_TT_DUPLICATE : see(pos, m);
  }
}

static void generate_quiets(MovePicker& mp, const Position& pos) {
  const int n = static_cast<int>(generate_quiet_moves(pos, mp.moves) - mp.moves);
  mp.count = n;
  const QuietScorer q = quiet_scorer(pos, mp.ply, mp.prev_piece, mp.prev_to);
  for (int i = 0; i < n; ++i) {
    Move m = mp.moves[i];
    mp.scores[i] = m == mp.tt_move ? SCORE_TT_DUPLICATE : score_quiet(q, pos, m);
  }
}

static void generate_evasions(MovePicker& mp, const Position& pos) {
  mp.count = static_cast<int32_t>(generate_all_moves(pos, mp.moves) - mp.moves);
  const QuietScorer q = quiet_scorer(pos, mp.ply, mp.prev_piece, mp.prev_to);
  for (int i = 0; i < mp.count; ++i) {
    Move m = mp.moves[i];
    int32_t s;
    if (m == mp.tt_move) {
      s = EVASION_TT_MOVE;
    } else if (is_capture(m)) {
      int32_t v = see(pos, m);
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
  mp.moves[i] = mp.moves[mp.index];
  mp.scores[i] = mp.scores[mp.index];
  mp.moves[mp.index] = m;
  mp.scores[mp.index] = score;
  ++mp.index;
  return m;
}

Move next_move(MovePicker& mp, const Position& pos, bool skip_quiets) {
  for (;;) {
    switch (mp.stage) {
      case STAGE_TT_MOVE:
        mp.stage = STAGE_GEN_CAPTURES;
        if (tt_move_plausible(pos, mp.tt_move)) return mp.tt_move;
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
          if (score >= 0) return m;
          // Taken best-first, so the deferred list is already in falling exchange order.
          mp.bad_values[mp.bad_count] = score;
          mp.bad_captures[mp.bad_count++] = m;
        }
        mp.stage = STAGE_GEN_QUIETS;
        break;

      case STAGE_GEN_QUIETS:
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
        if (mp.bad_index < mp.bad_count) return mp.bad_captures[mp.bad_index++];
        mp.stage = STAGE_DONE;
        return MOVE_NONE;

      case STAGE_EVASIONS:
        generate_evasions(mp, pos);
        mp.index = 0;
        mp.stage = STAGE_ALL_MOVES;
        break;

      case STAGE_ALL_MOVES:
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
