// Make and unmake as the search does them: under Style NNUE each move also goes on the
// network's accumulator stack, which the evaluation reads; under the other styles they are
// the plain position operations.
#pragma once

#include "nnue/nnue.h"
#include "position/position.h"

// ---- Functions -------------------------------------------------------------

inline void search_make(Position& pos, Move m) {
  if (nnue_active) {
    nnue_push(nnue_stack, pos, m);
    make_move(pos, m);
    nnue_commit_key(nnue_stack, pos.key);
  } else {
    make_move(pos, m);
  }
}

inline void search_unmake(Position& pos, Move m) {
  unmake_move(pos, m);
  if (nnue_active) nnue_pop(nnue_stack);
}

inline void search_make_null(Position& pos) {
  if (nnue_active) {
    nnue_push_null(nnue_stack, pos);
    make_null_move(pos);
    nnue_commit_key(nnue_stack, pos.key);
  } else {
    make_null_move(pos);
  }
}

inline void search_unmake_null(Position& pos) {
  unmake_null_move(pos);
  if (nnue_active) nnue_pop(nnue_stack);
}
