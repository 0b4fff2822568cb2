// Danger to a king from attackers near it, safe checks and missing shelter pawns.
#include "eval/eval.h"
#include "eval/pawn_masks.h"
#include "movegen/attacks.h"

namespace {

inline int add_capped(int units, int n) {
  units += n;
  return units > KING_DANGER_UNITS_MAX ? KING_DANGER_UNITS_MAX : units;
}

}  // namespace

int king_danger(const Position& pos, int color) {
  Bitboard king = pos.pieces[make_piece(color, KING)];
  if (!king) return 0;
  int k = lsb(king);
  int them = color ^ 1;
  const Bitboard* enemy = pos.pieces + them * 6;
  Bitboard occ = pos.occupied;
  Bitboard zone = king_attacks[k];

  Bitboard safe = ~(pawn_attack_set(pos.pieces[make_piece(color, PAWN)], color) | pos.by_color[them]);
  Bitboard knight_checks = knight_attacks[k] & safe;
  Bitboard bishop_checks = bishop_attacks(k, occ) & safe;
  Bitboard rook_checks = rook_attacks(k, occ) & safe;
  Bitboard queen_checks = bishop_checks | rook_checks;

  int units = 0;
  bool knight_check = false;
  bool bishop_check = false;
  bool rook_check = false;
  for (Bitboard b = enemy[KNIGHT]; b;) {
    Bitboard a = knight_attacks[pop_lsb(b)];
    if (a & zone) units = add_capped(units, KNIGHT_ATTACK_UNITS);
    knight_check |= (a & knight_checks) != 0;
  }
  for (Bitboard b = enemy[BISHOP]; b;) {
    Bitboard a = bishop_attacks(pop_lsb(b), occ);
    if (a & zone) units = add_capped(units, BISHOP_ATTACK_UNITS);
    bishop_check |= (a & bishop_checks) != 0;
  }
  for (Bitboard b = enemy[ROOK]; b;) {
    Bitboard a = rook_attacks(pop_lsb(b), occ);
    if (a & zone) units = add_capped(units, ROOK_ATTACK_UNITS);
    rook_check |= (a & rook_checks) != 0;
  }
  for (Bitboard b = enemy[QUEEN]; b;) {
    if (queen_attacks(pop_lsb(b), occ) & zone) units = add_capped(units, QUEEN_ATTACK_UNITS);
  }

  // Only the first queen is asked for a check; the checks may push the units past the cap.
  if (enemy[QUEEN] && (queen_attacks(lsb(enemy[QUEEN]), occ) & queen_checks)) units += QUEEN_CHECK_UNITS;
  if (rook_check) units += ROOK_CHECK_UNITS;
  if (bishop_check) units += BISHOP_CHECK_UNITS;
  if (knight_check) units += KNIGHT_CHECK_UNITS;

  int danger = king_danger_table.v[units < KING_DANGER_UNITS_MAX ? units : KING_DANGER_UNITS_MAX];

  const PawnMasks& m = PAWN_MASKS;
  Bitboard own_pawns = pos.pieces[make_piece(color, PAWN)];
  Bitboard enemy_pawns = enemy[PAWN];
  int kf = file_of(k);
  for (int f = kf > 0 ? kf - 1 : 0; f <= kf + 1 && f < 8; ++f) {
    if (own_pawns & m.file[f]) continue;
    danger += (enemy_pawns & m.file[f]) ? KING_FILE_HALF_OPEN : KING_FILE_OPEN;
  }
  return danger;
}
