// Material plus piece-square values of the two evaluation styles, combined into one table.
#pragma once

#include <cstdint>

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

enum EvalStyle : int { STYLE_PESTO = 0, STYLE_LINEAR = 1 };

extern int32_t eval_style;

// Material plus placement per piece code and square; black entries are the mirrored
// white ones negated, so a position's running sum is the White-minus-Black balance.
extern Score pst_score[12][64];

extern const Score piece_value[6];

// The king's end-game value by square (a1 = 0), shared by both styles.
extern const int16_t (&king_endgame_table)[64];

// ---- Functions -------------------------------------------------------------

// Rebuilds pst_score from the style held in eval_style.
void init_eval_tables();
