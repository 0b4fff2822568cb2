// The table behind a position's running material and piece-square sum. The board keeps
// pst_total through FEN, make and unmake with it; the evaluation's styles fill it
// (init_eval_tables), so the board needs nothing from the folders above it.
#pragma once

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

// Material plus placement per piece code and square; black entries are the mirrored
// white ones negated, so a position's running sum is the White-minus-Black balance.
extern Score pst_score[12][64];
