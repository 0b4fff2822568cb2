// Static evaluation: the tapered sum of the terms, from the side to move's point of view.
#pragma once

#include "core/types.h"
#include "position/position.h"

// ---- Functions -------------------------------------------------------------

// Centipawns from the side to move; the only side effect is on the pawn cache.
int evaluate(const Position& pos);
