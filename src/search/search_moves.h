// Make and unmake as the search does them: under Style NNUE each move also goes on the
// searching thread's accumulator stack, which the evaluation reads; under the other
// styles they are the plain position operations.
#pragma once

#include "eval/pst.h"
#include "nnue/accumulator.h"
#include "position/position.h"

// ---- Functions -------------------------------------------------------------

inline void search_make(Position& pos, AccumulatorStack& stack, Move m) {
  if (eval_style == STYLE_NNUE) {
    nnue_push(stack, pos, m);
    make_move(pos, m);
    nnue_commit_key(stack, pos.key);
  } else {
    make_move(pos, m);
  }
}

inline void search_unmake(Position& pos, AccumulatorStack& stack, Move m) {
  unmake_move(pos, m);
  if (eval_style == STYLE_NNUE) nnue_pop(stack);
}

inline void search_make_null(Position& pos, AccumulatorStack& stack) {
  if (eval_style == STYLE_NNUE) {
    nnue_push_null(stack, pos);
    make_null_move(pos);
    nnue_commit_key(stack, pos.key);
  } else {
    make_null_move(pos);
  }
}

inline void search_unmake_null(Position& pos, AccumulatorStack& stack) {
  unmake_null_move(pos);
  if (eval_style == STYLE_NNUE) nnue_pop(stack);
}
