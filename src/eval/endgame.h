// Endgame knowledge: the KPK bitbase, draw and damping factors, and bonuses that steer
// toward a win in endings that need technique.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

enum KpkValue : uint8_t { KPK_INVALID = 0, KPK_UNDECIDED = 1, KPK_DRAW = 2, KPK_WIN = 4 };

// 24 pawn squares (files a-d, ranks 2-7) x 2 sides to move x 64 weak x 64 strong king squares.
constexpr int KPK_SIZE = 24 * 2 * 64 * 64;

// Built once by kpk_init, read-only afterwards.
extern uint8_t kpk_table[KPK_SIZE];

// Value of the weak king's square in KBNK for a dark-squared bishop (a1 = 0): the mating
// corners of that bishop, a1 and h8, are worth the most.
extern const int16_t (&kbn_corner_table)[64];

// By the distance between the kings: the strong king must come close to help mate.
inline constexpr int16_t kbn_distance_bonus[8] = {0, 0, 100, 80, 60, 40, 20, 10};

// The factor that leaves a value unchanged.
constexpr int SCALE_NORMAL = 256;

constexpr int MOP_UP_BASE = 13;
constexpr int MOP_UP_WEIGHT = 10;
constexpr int ROOK_SEVENTH_BASE = 15;
constexpr int ROOK_SEVENTH_WEIGHT = 20;

// ---- Functions -------------------------------------------------------------

// Squares normalised: the strong side plays up the board and its pawn is on files a-d.
// m is 0 with the strong side to move, 1 with the weak side to move.
inline int kpk_index(int sk, int wk, int p, int m) {
  return ((rank_of(p) - 1) * 4 + file_of(p)) * 8192 + m * 4096 + wk * 64 + sk;
}

void kpk_init();

// Centipawns from White's side, 0 when no rule applies.
int endgame_bonus(const Position& pos);
// A king and pawn against a king that the bitbase does not mark as won.
bool kpk_drawn(const Position& pos);
// 0..256 out of 256 by which evaluate multiplies its value v (from White's side).
int scale_factor(const Position& pos, int v);
// 0 for the recognised rook-and-pawn-against-rook draws of colour c's pawn, else 256.
int krpkr_draw(const Position& pos, int color);
