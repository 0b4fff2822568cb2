// Quiet-move success tables: history, continuation history, killers and counter moves.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// The gravity rule below keeps every element within +-HISTORY_MAX, so 16 bits hold them:
// half the bytes keep the 1.1 MiB continuation table in the second-level cache, where the
// move picker reads it for every quiet move.
using HistoryValue = int16_t;
// [side to move][from][to]
using HistoryTable = HistoryValue[2][64][64];
// [previous piece][previous to-square][moving piece][to]
using ContinuationHistory = HistoryValue[12][64][12][64];
// [ply][slot]; slot 0 is the newest killer
using KillerTable = Move[MAX_PLY][2];
// [previous piece][previous to-square]
using CounterMoveTable = Move[12][64];

// The gravity rule pulls every element back towards 0 in proportion to its size, so
// no element leaves +-HISTORY_MAX and the picker's class bonuses stay far apart.
constexpr int32_t HISTORY_MAX = 16384;
// The largest step of one update, about a seventh of the way (depth 9 and beyond).
constexpr int32_t HISTORY_BONUS_MAX = 2400;

// Pawn correction history: what the searches found minus the static evaluation, by side
// to move and pawn structure (the pawn key's low bits), in 1/CORRECTION_GRAIN centipawns.
// The evaluation misjudges some structures the same way wherever they occur, and the
// search's verdicts on them show by how much.
constexpr int CORRECTION_SIZE = 16384;
constexpr int32_t CORRECTION_GRAIN = 64;
// At most 256 centipawns: a correction that large is a structure the evaluation does not
// know, and more would let one bad line move every evaluation of it.
constexpr int32_t CORRECTION_LIMIT = 256 * CORRECTION_GRAIN;
using CorrectionTable = HistoryValue[2][CORRECTION_SIZE];
// The same by the move that led to the node ([piece][to-square]): a move the evaluation
// misjudges (a threat it does not see, an exchange it counts wrong) leaves the same
// error behind wherever it is played.
using MoveCorrectionTable = HistoryValue[12][64];

// The tables of one search thread: each thread learns from its own tree.
struct HistoryTables {
  HistoryTable main;
  ContinuationHistory continuation;
  KillerTable killers;
  CounterMoveTable counters;
  CorrectionTable pawn_correction;
  MoveCorrectionTable move_correction;
};

// ---- Functions -------------------------------------------------------------

void history_clear(HistoryTables& h);

// Start of a search: killers belong to the last tree and are dropped; history halves so
// that recent results outweigh old ones.
void history_age(HistoryTables& h);

inline void history_gravity(HistoryValue& h, int32_t amount) {
  const int32_t magnitude = amount < 0 ? -amount : amount;
  const int32_t v = h;
  h = static_cast<HistoryValue>(v - (v * magnitude) / HISTORY_MAX + amount);
}

// Rewards the cut-off move m and penalises the quiet moves tried before it (quiets holds
// them in search order, m included). pp = 12 means no previous move.
void history_update(HistoryTables& h, const Position& pos, Move m, const Move* quiets, int count, int depth, int pp,
                    int ps);

// The whole cut-off update of a quiet move: killers, history, counter move.
void history_cutoff(HistoryTables& h, const Position& pos, Move m, int ply, const Move* quiets, int count, int depth,
                    int pp, int ps);

// The slot of the pawn structure in the side to move's correction table.
inline int pawn_correction_slot(const Position& pos) { return static_cast<int>(pos.pawn_key & (CORRECTION_SIZE - 1)); }

// The static evaluation moved by what earlier searches of the pawn structure, and of the
// move that led here (prev_piece NO_PIECE for none), found; kept clear of the mate range.
inline int corrected_eval(const HistoryTables& h, const Position& pos, int raw, int prev_piece = NO_PIECE,
                          int prev_to = 0) {
  int32_t c = h.pawn_correction[pos.side][pawn_correction_slot(pos)];
  if (prev_piece != NO_PIECE) c += h.move_correction[prev_piece][prev_to];
  const int v = raw + c / CORRECTION_GRAIN;
  return v >= SCORE_MATE_BOUND ? SCORE_MATE_BOUND - 1 : v <= -SCORE_MATE_BOUND ? -SCORE_MATE_BOUND + 1 : v;
}

// A search of depth found the node worth diff centipawns more than its corrected static
// evaluation: the entry moves towards that, the more the deeper the search.
void correction_update(HistoryTables& h, const Position& pos, int diff, int depth, int prev_piece = NO_PIECE,
                       int prev_to = 0);
