// The hidden layer a search keeps up to date move by move: one entry per ply on a stack of
// the searching thread, holding the moves' men until the position is evaluated; and the
// output layer that turns a finished entry into centipawns.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "nnue/network.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// The men a move takes off and puts on: at most two of each (castling moves two men, a
// capture with promotion takes two and puts one).
struct DirtyPieces {
  int8_t removed_count;
  int8_t added_count;
  uint8_t removed_piece[2], removed_square[2];
  uint8_t added_piece[2], added_square[2];
};

// One ply's hidden layer, both points of view. An entry made by a move holds the move's
// men and is brought up to date only when its position is evaluated.
struct Accumulator {
  alignas(64) int16_t values[2][NNUE_HIDDEN];
  uint64_t key;  // the position's key, which tells a stale entry from the current one
  bool computed;
  DirtyPieces dirty;
};

// Room for every ply of a search line (null moves count) and the root.
constexpr int NNUE_STACK_SIZE = MAX_PLY + 8;

struct AccumulatorStack {
  Accumulator entries[NNUE_STACK_SIZE];
  int32_t top;
};

// ---- Functions -------------------------------------------------------------

// Hidden layer of pos from scratch, both points of view, with the given network.
void nnue_refresh(const Network& net, const Position& pos, Accumulator& acc);
// The network's output for the side to move in centipawns, from a finished accumulator.
int nnue_output(const Network& net, const Accumulator& acc, int side, int bucket);
// The value of pos computed from scratch, without a stack; safe on any thread at once.
int nnue_evaluate_full(const Position& pos);

// The search's stack. push records the move's men before make_move(pos, m) and
// commit_key stores the new key after it; pop follows unmake_move.
void nnue_push(AccumulatorStack& st, const Position& pos, Move m);
void nnue_push_null(AccumulatorStack& st, const Position& pos);
inline void nnue_commit_key(AccumulatorStack& st, uint64_t key) { st.entries[st.top].key = key; }
inline void nnue_pop(AccumulatorStack& st) { --st.top; }
// Forgets every entry, for a new network.
void nnue_reset(AccumulatorStack& st);
// The network's value of pos through the stack: the top entry when it belongs to pos
// (brought up to date from its nearest computed ancestor), else a refresh of that entry.
int nnue_evaluate(AccumulatorStack& st, const Position& pos);
