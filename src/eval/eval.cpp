// The tapered sum of the evaluation terms, blended by game phase and turned to the side to move.
#include "eval/eval.h"

#include <cstring>

#include "eval/endgame.h"
#include "eval/pawn_masks.h"
#include "eval/pst.h"
#include "nnue/accumulator.h"

// Turns a position into centipawns. evaluate looks in the thread's cache first; on a miss it takes
// the network's value or hand_made_evaluation, depending on the style, and stores the result. The
// hand-made path sums packed middle-game and end-game scores, blends them by game_phase, then adds
// tempo and endgame_bonus and applies scale_factor, all from White's side, turning to the side to
// move only at the end. After a change of tables or network, eval_state_sync must run before
// evaluate, because a cache hit compares neither serial.
int eval_passed_extras(const Position& pos, int color, const PawnSets& ps) {
  if (!ps.passed[color]) return 0;
  int them = color ^ 1;
  const Bitboard* own = pos.pieces + color * 6;
  const Bitboard* enemy = pos.pieces + them * 6;
  Bitboard own_heavy = own[ROOK] | own[QUEEN];
  Bitboard enemy_heavy = enemy[ROOK] | enemy[QUEEN];
  // A position set up without a king skips the rules that read that king's square.
  bool kings = own[KING] && enemy[KING];
  int own_king = own[KING] ? lsb(own[KING]) : 0;
  int enemy_king = enemy[KING] ? lsb(enemy[KING]) : 0;
  // True when the king is the enemy's whole army, so no other piece could stop the pawn.
  bool lone_king = enemy[KING] && pos.by_color[them] == enemy[KING];
  int sign = color == WHITE ? 1 : -1;
  int eg = 0;
  for (Bitboard b = ps.passed[color]; b;) {
    int sq = pop_lsb(b);
    int rr = relative_rank(sq, color);
    if (kings) {
      int d_own = square_distance(own_king, sq);
      int d_enemy = square_distance(enemy_king, sq);
      // A far enemy king and a near own king help, more so as the pawn advances. On relative rank
      // 4 with distances 5 (enemy) and 2 (own): 4 * (40 - 10) / 6 = 20. The term turns negative
      // when the own king is much the farther one.
      eg += sign * (rr * (PASSED_ENEMY_KING_WEIGHT * d_enemy - PASSED_OWN_KING_WEIGHT * d_own) /
                    PASSED_PROXIMITY_DIVISOR);
    }
    // Ahead for the other colour is behind for this pawn. Pieces standing between the pawn and the
    // heavy piece are not considered.
    Bitboard behind = PAWN_MASKS.forward_file[them][sq];
    if (own_heavy & behind) eg += sign * PASSED_OWN_HEAVY_BEHIND * rr;
    if (enemy_heavy & behind) eg -= sign * PASSED_ENEMY_HEAVY_BEHIND * rr;
    if (lone_king) {
      // From its starting rank the pawn's double step saves a move.
      int pawn_moves = 7 - rr - (rr == 1 ? 1 : 0);
      int promotion = color == WHITE ? make_square(file_of(sq), 7) : make_square(file_of(sq), 0);
      // Having the move is worth one king step. A white pawn on a5 needs 3 moves; a black king on
      // e5 is 4 steps from a8, so the bonus is given with White to move but not with Black to
      // move, when the count falls to 3.
      int king_moves = square_distance(enemy_king, promotion) - (pos.side == them ? 1 : 0);
      if (king_moves > pawn_moves) eg += sign * UNSTOPPABLE_PAWN_BONUS;
    }
  }
  return eg;
}

bool insufficient_material(const Position& pos) {
  const Bitboard* p = pos.pieces;
  Bitboard heavy_or_pawn = p[make_piece(WHITE, PAWN)] | p[make_piece(BLACK, PAWN)] | p[make_piece(WHITE, ROOK)] |
                           p[make_piece(BLACK, ROOK)] | p[make_piece(WHITE, QUEEN)] | p[make_piece(BLACK, QUEEN)];
  if (heavy_or_pawn) return false;
  int wn = popcount(p[make_piece(WHITE, KNIGHT)]);
  int wb = popcount(p[make_piece(WHITE, BISHOP)]);
  int bn = popcount(p[make_piece(BLACK, KNIGHT)]);
  int bb = popcount(p[make_piece(BLACK, BISHOP)]);
  int w_minors = wn + wb;
  int b_minors = bn + bb;
  if (w_minors == 0 && b_minors == 0) return true;
  if ((w_minors <= 1 && b_minors == 0) || (b_minors <= 1 && w_minors == 0)) return true;
  // Two knights against a bare king count as a draw because they cannot force mate, though mating
  // positions exist.
  if ((wn == 2 && wb == 0 && b_minors == 0) || (bn == 2 && bb == 0 && w_minors == 0)) return true;
  if (wn == 0 && bn == 0 && wb == 1 && bb == 1) {
    bool white_dark = (p[make_piece(WHITE, BISHOP)] & DARK_SQUARES) != 0;
    bool black_dark = (p[make_piece(BLACK, BISHOP)] & DARK_SQUARES) != 0;
    // Single bishops on the same square colour draw; on opposite colours a mate can still arise,
    // so the answer is false.
    return white_dark == black_dark;
  }
  return false;
}

// The starting pieces give 8 minors + 2 * 4 rooks + 4 * 2 queens = 24, which is PHASE_MAX. The cap
// keeps the end-game weight in the blend from going negative after extra promotions.
int game_phase(const Position& pos) {
  const Bitboard* p = pos.pieces;
  int phase = popcount(p[make_piece(WHITE, KNIGHT)] | p[make_piece(BLACK, KNIGHT)] | p[make_piece(WHITE, BISHOP)] |
                       p[make_piece(BLACK, BISHOP)]) +
              2 * popcount(p[make_piece(WHITE, ROOK)] | p[make_piece(BLACK, ROOK)]) +
              4 * popcount(p[make_piece(WHITE, QUEEN)] | p[make_piece(BLACK, QUEEN)]);
  return phase < PHASE_MAX ? phase : PHASE_MAX;
}

uint32_t eval_tables_serial = 0;

void eval_state_sync(EvalState& state) {
  if (state.tables == eval_tables_serial && state.network == nnue_network_serial) return;
  std::memset(state.evals, 0, sizeof state.evals);
  nnue_reset(state.nnue);
  state.tables = eval_tables_serial;
  state.network = nnue_network_serial;
}

bool known_draw(const Position& pos) { return insufficient_material(pos) || kpk_drawn(pos); }

// The network's value, kept clear of the scores the search reserves for mates and
// tablebase results.
static int network_value(int v) { return v > NNUE_EVAL_LIMIT ? NNUE_EVAL_LIMIT : (v < -NNUE_EVAL_LIMIT ? -NNUE_EVAL_LIMIT : v); }

int compute_evaluation(const Position& pos, EvalState& state) {
  if (eval_style == STYLE_NNUE) return known_draw(pos) ? 0 : network_value(nnue_evaluate_full(pos));
  return hand_made_evaluation(pos, state);
}

int hand_made_evaluation(const Position& pos, EvalState& state) {
  // Checked first because no term can change the verdict.
  if (insufficient_material(pos)) return 0;

  // Summed as unsigned so that a set-up no game reaches (thirty queens) wraps instead of
  // overflowing; both halves of any real position stay far inside 16 bits.
  const PawnSets ps = pawn_sets(pos);
  const AttackTerms at = eval_attack_terms(pos, ps);
  uint32_t s = static_cast<uint32_t>(pos.pst_total);
  s += static_cast<uint32_t>(eval_pawns(pos, state.pawns));
  s += static_cast<uint32_t>(at.mobility[WHITE]) - static_cast<uint32_t>(at.mobility[BLACK]);
  s += static_cast<uint32_t>(eval_outposts(pos, WHITE, ps)) - static_cast<uint32_t>(eval_outposts(pos, BLACK, ps));
  s += static_cast<uint32_t>(eval_bishop_pair(pos));
  s += static_cast<uint32_t>(eval_rooks(pos, WHITE, ps)) - static_cast<uint32_t>(eval_rooks(pos, BLACK, ps));
  s += static_cast<uint32_t>(at.threats[WHITE]) - static_cast<uint32_t>(at.threats[BLACK]);
  // A plain integer lands on the middle-game half only: king safety matters while pieces remain.
  s += static_cast<uint32_t>(at.king_danger[BLACK] - at.king_danger[WHITE]);
  s += static_cast<uint32_t>(make_score(0, eval_passed_extras(pos, WHITE, ps) + eval_passed_extras(pos, BLACK, ps)));
  Score total = static_cast<Score>(s);

  int phase = game_phase(pos);
  // With mg 40, eg 100 and phase 6 this gives (40 * 6 + 100 * 18) / 24 = 85.
  int v = (mg_value(total) * phase + eg_value(total) * (PHASE_MAX - phase)) / PHASE_MAX;
  v += pos.side == WHITE ? TEMPO_BONUS : -TEMPO_BONUS;
  v += endgame_bonus(pos);
  // Scaling comes after the tempo and the end-game bonus, so a factor of 0 wipes those out too and
  // gives an exact draw score.
  int f = scale_factor(pos, v);
  if (f != SCALE_NORMAL) v = v * f / SCALE_NORMAL;
  return pos.side == WHITE ? v : -v;
}

int evaluate(const Position& pos, EvalState& state) {
  EvalCacheEntry& slot = state.evals[pos.key & (EVAL_CACHE_SIZE - 1)];
  if (slot.key == pos.key && slot.pst_total == pos.pst_total) return slot.value;
  const int v = eval_style != STYLE_NNUE ? hand_made_evaluation(pos, state)
                                         : (known_draw(pos) ? 0 : network_value(nnue_evaluate(state.nnue, pos)));
  // The newest position always takes the slot, whatever other key was there.
  slot = EvalCacheEntry{pos.key, pos.pst_total, v};
  return v;
}
