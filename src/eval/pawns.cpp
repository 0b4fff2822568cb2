// Pawn structure, cached by the pawn key: the term depends on the pawns alone.
#include "eval/eval.h"
#include "eval/pawn_masks.h"

PawnHashEntry pawn_hash[PAWN_HASH_SIZE];

namespace {

Score pawn_structure(Bitboard own, Bitboard enemy, int color) {
  const PawnMasks& m = PAWN_MASKS;
  Bitboard enemy_attacks = pawn_attack_set(enemy, color ^ 1);
  Score total = 0;
  for (Bitboard b = own; b;) {
    int sq = pop_lsb(b);
    int f = file_of(sq);
    int rr = relative_rank(sq, color);
    if (popcount(own & m.file[f]) > 1) total -= DOUBLED_PENALTY;
    if (!(own & m.adjacent_files[f])) total -= ISOLATED_PENALTY;
    if (own & m.connected[color][sq]) total += CONNECTED_BONUS;
    if (!(enemy & m.passed_span[color][sq])) {
      total += passed_bonus[rr];
    } else if (!(enemy & m.forward_file[color][sq])) {
      int sentries = popcount(enemy & m.adjacent_ahead[color][sq]);
      int supporters = popcount(own & m.adjacent_behind[color][sq]);
      if (supporters >= sentries) total += candidate_bonus[rr];
    }
    // A shift rather than sq +- 8 keeps the stop square on the board for any pawn.
    Bitboard stop = color == WHITE ? square_bb(sq) << 8 : square_bb(sq) >> 8;
    if (!(own & m.adjacent_behind[color][sq]) && (stop & enemy_attacks)) total -= BACKWARD_PENALTY;
  }
  return total;
}

}  // namespace

Score eval_pawns(const Position& pos) {
  PawnHashEntry& slot = pawn_hash[pos.pawn_key & (PAWN_HASH_SIZE - 1)];
  if (slot.key == pos.pawn_key) return slot.score;
  Bitboard white = pos.pieces[make_piece(WHITE, PAWN)];
  Bitboard black = pos.pieces[make_piece(BLACK, PAWN)];
  Score score = pawn_structure(white, black, WHITE) - pawn_structure(black, white, BLACK);
  slot.key = pos.pawn_key;
  slot.score = score;
  return score;
}
