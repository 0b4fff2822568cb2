// Danger to a king from attackers near it, safe checks and missing shelter pawns.
#include "eval/eval.h"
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

int king_danger(const Position& pos, int color, int attack_units, const PawnSets& ps) {
  const Bitboard king = pos.pieces[make_piece(color, KING)];
  if (!king) return 0;
  const int danger = king_danger_table.v[attack_units < KING_DANGER_UNITS_MAX ? attack_units : KING_DANGER_UNITS_MAX];
  // The king's file and its neighbours, as file bits.
  const unsigned near_files = ((7u << file_of(lsb(king))) >> 1) & 0xFF;
  const unsigned bare = near_files & ~static_cast<unsigned>(ps.files[color]);
  const unsigned enemy = ps.files[color ^ 1];
  return danger + KING_FILE_HALF_OPEN * popcount(bare & enemy) + KING_FILE_OPEN * popcount(bare & ~enemy);
}
