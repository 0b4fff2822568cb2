// Danger to a king from attackers near it, safe checks and missing shelter pawns.
#include "eval/eval.h"
#include "eval/pawn_masks.h"
#include "movegen/attacks.h"

KingTarget king_target(const Position& pos, int color, Bitboard pawn_attacks) {
  const Bitboard king = pos.pieces[make_piece(color, KING)];
  if (!king) return KingTarget{0, 0, 0, 0};
  const int k = lsb(king);
  const Bitboard occ = pos.occupied;
  const Bitboard safe = ~(pawn_attacks | pos.by_color[color ^ 1]);
  return KingTarget{king_attacks[k], knight_attacks[k] & safe, bishop_attacks(k, occ) & safe,
                    rook_attacks(k, occ) & safe};
}

int king_danger(const Position& pos, int color, int attack_units) {
  const Bitboard king = pos.pieces[make_piece(color, KING)];
  if (!king) return 0;
  int danger = king_danger_table.v[attack_units < KING_DANGER_UNITS_MAX ? attack_units : KING_DANGER_UNITS_MAX];

  const PawnMasks& m = PAWN_MASKS;
  const Bitboard own_pawns = pos.pieces[make_piece(color, PAWN)];
  const Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  const int kf = file_of(lsb(king));
  for (int f = kf > 0 ? kf - 1 : 0; f <= kf + 1 && f < 8; ++f) {
    if (own_pawns & m.file[f]) continue;
    danger += (enemy_pawns & m.file[f]) ? KING_FILE_HALF_OPEN : KING_FILE_OPEN;
  }
  return danger;
}
