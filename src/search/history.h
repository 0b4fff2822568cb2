// Quiet-move success tables: history, continuation history, killers and counter moves.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// [side to move][from][to]
using HistoryTable = int32_t[2][64][64];
// [previous piece][previous to-square][moving piece][to]
using ContinuationHistory = int32_t[12][64][12][64];
// [ply][slot]; slot 0 is the newest killer
using KillerTable = Move[MAX_PLY][2];
// [previous piece][previous to-square]
using CounterMoveTable = Move[12][64];

// The gravity rule pulls every element back towards 0 in proportion to its size, so
// no element leaves +-HISTORY_MAX and the picker's class bonuses stay far apart.
constexpr int32_t HISTORY_MAX = 16384;

extern HistoryTable history_table;
extern ContinuationHistory continuation_history;
extern KillerTable killer_table;
extern CounterMoveTable counter_move_table;

// ---- Functions -------------------------------------------------------------

void history_clear();

// Start of a search: killers belong to the last tree and are dropped; history halves so
// that recent results outweigh old ones.
void history_age();

inline void history_gravity(int32_t& h, int32_t amount) {
  int32_t magnitude = amount < 0 ? -amount : amount;
  h = h - (h * magnitude) / HISTORY_MAX + amount;
}

// Rewards the cut-off move m and penalises the quiet moves tried before it (quiets holds
// them in search order, m included). pp = 12 means no previous move.
void history_update(const Position& pos, Move m, const Move* quiets, int count, int depth, int pp, int ps);

// The whole cut-off update of a quiet move: killers, history, counter move.
void history_cutoff(const Position& pos, Move m, int ply, const Move* quiets, int count, int depth, int pp, int ps);
