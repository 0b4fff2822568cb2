// Bitboards and the bit operations on them. Written in the common subset of C and C++
// because the Syzygy prober (C) counts and scans bits with these same functions.
#pragma once

#include <stdint.h>

// ---- Data ------------------------------------------------------------------

typedef uint64_t Bitboard;

// ---- Functions -------------------------------------------------------------

static inline int popcount(Bitboard b) { return __builtin_popcountll(b); }
static inline int lsb(Bitboard b) { return __builtin_ctzll(b); }
static inline int msb(Bitboard b) { return 63 - __builtin_clzll(b); }
