// Pawn structure, cached by the pawn key: the term depends on the pawns alone.
#include "eval/eval.h"
#include "eval/pawn_masks.h"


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

namespace {

// Bit f set when b has a square on file f.
inline uint8_t file_set(Bitboard b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return static_cast<uint8_t>(b);
}

}  // namespace

PawnSets pawn_sets(const Position& pos) {
  const Bitboard white = pos.pieces[make_piece(WHITE, PAWN)];
  const Bitboard black = pos.pieces[make_piece(BLACK, PAWN)];
  return PawnSets{{pawn_attack_set(white, WHITE), pawn_attack_set(black, BLACK)},
                  {passed_pawns(white, black, WHITE), passed_pawns(black, white, BLACK)},
                  {file_set(white), file_set(black)}};
}

Score eval_pawns(const Position& pos, PawnHashEntry* pawn_cache) {
  PawnHashEntry& slot = pawn_cache[pos.pawn_key & (PAWN_HASH_SIZE - 1)];
  if (slot.key == pos.pawn_key) return slot.score;
  Bitboard white = pos.pieces[make_piece(WHITE, PAWN)];
  Bitboard black = pos.pieces[make_piece(BLACK, PAWN)];
  Score score = pawn_structure(white, black, WHITE) - pawn_structure(black, white, BLACK);
  slot.key = pos.pawn_key;
  slot.score = score;
  return score;
}
