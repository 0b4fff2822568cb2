// Precomputed attack sets: the tables (attack_tables.h), their magic search, and the
// lookups built on them.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "movegen/attack_tables.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// Empty-board slider attacks: a slider outside these rays cannot attack the square, which
// spares the magic lookup (and its cache miss) in most attack tests.
extern Bitboard bishop_rays[64];
extern Bitboard rook_rays[64];

constexpr uint64_t MAGIC_SEED = 0x1234567890ABCDEFULL;

// ---- Functions -------------------------------------------------------------

void init_attack_tables();

Bitboard bishop_attacks_slow(int sq, Bitboard occ);
Bitboard rook_attacks_slow(int sq, Bitboard occ);
uint64_t find_magic(int sq, Bitboard mask, int bits, Bitboard (*slow_attacks)(int, Bitboard));

inline Bitboard queen_attacks(int sq, Bitboard occ) { return bishop_attacks(sq, occ) | rook_attacks(sq, occ); }

inline Bitboard attacks_by_type(int type, int sq, int color, Bitboard occ) {
  switch (type) {
    case PAWN: return pawn_attacks[color][sq];
    case KNIGHT: return knight_attacks[sq];
    case BISHOP: return bishop_attacks(sq, occ);
    case ROOK: return rook_attacks(sq, occ);
    case QUEEN: return queen_attacks(sq, occ);
    case KING: return king_attacks[sq];
    default: return 0;
  }
}

// Slider rays are blocked by `occ`, not by the position's own occupancy, so callers can
// test a square as if pieces were absent or present.
inline bool is_square_attacked(int sq, int by, Bitboard occ, const Position& pos) {
  const Bitboard* p = pos.pieces + by * 6;
  if (pawn_attacks[by ^ 1][sq] & p[PAWN]) return true;
  if (knight_attacks[sq] & p[KNIGHT]) return true;
  if (king_attacks[sq] & p[KING]) return true;
  const Bitboard diagonal = p[BISHOP] | p[QUEEN];
  if ((bishop_rays[sq] & diagonal) && (bishop_attacks(sq, occ) & diagonal)) return true;
  const Bitboard straight = p[ROOK] | p[QUEEN];
  return (rook_rays[sq] & straight) && (rook_attacks(sq, occ) & straight);
}
