// The leaper tables and the magic slider lookups. Written in the common subset of C and
// C++, with C linkage for the tables, because the Syzygy prober (C) reads the same tables
// instead of building its own.
#pragma once

#include <stdint.h>

#include "core/bits.h"

// ---- Data ------------------------------------------------------------------

typedef struct MagicEntry {
  Bitboard mask;
  uint64_t magic;
  Bitboard* attacks;
  int32_t shift;
} MagicEntry;

#ifdef __cplusplus
extern "C" {
#endif

extern Bitboard pawn_attacks[2][64];  // colour first: 0 white, 1 black
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];

extern MagicEntry bishop_magics[64];
extern MagicEntry rook_magics[64];

#ifdef __cplusplus
}
#endif

// ---- Functions -------------------------------------------------------------

static inline Bitboard bishop_attacks(int sq, Bitboard occ) {
  const MagicEntry* e = &bishop_magics[sq];
  return e->attacks[((occ & e->mask) * e->magic) >> e->shift];
}

static inline Bitboard rook_attacks(int sq, Bitboard occ) {
  const MagicEntry* e = &rook_magics[sq];
  return e->attacks[((occ & e->mask) * e->magic) >> e->shift];
}
