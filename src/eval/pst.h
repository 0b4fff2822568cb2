// Material plus piece-square values of the two evaluation styles, combined into one table.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/pst_table.h"

// ---- Data ------------------------------------------------------------------

// NNUE evaluates with the network (src/nnue) and keeps the PeSTO tables for the running
// score, which the hand-made evaluation beside it in the trace reads.
enum EvalStyle : int { STYLE_PESTO = 0, STYLE_LINEAR = 1, STYLE_NNUE = 2 };

extern int32_t eval_style;

extern const Score piece_value[6];

// The king's end-game value by square (a1 = 0), shared by both styles.
extern const int16_t (&king_endgame_table)[64];

// ---- Functions -------------------------------------------------------------

// Rebuilds pst_score from the style held in eval_style and empties the evaluation cache,
// whose values belong to the old style. eval_style == STYLE_NNUE is all that turns the
// network (and the search's accumulator stacks) on.
void init_eval_tables();
