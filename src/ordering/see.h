// Static exchange evaluation: the material outcome of a capture sequence on one square.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// Exchange values of their own: the evaluation's material scale would make the king
// recapture look cheap, and the exchange only needs a rough, stable ordering of pieces.
constexpr int32_t see_piece_values[6] = {100, 300, 300, 500, 900, 20000};

// Piece type by piece code. The empty square (12) reads as a pawn: it is the target of an
// en-passant capture, whose victim is a pawn, or of a quiet promotion, which is scored as
// taking one.
constexpr int8_t SEE_TYPE_OF_CODE[13] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0};

// One entry per capture of the exchange plus the move itself. With 32 pieces at most 30
// captures can follow the move; longer exchanges (only possible from odd FEN set-ups)
// are cut at the list's end.
constexpr int SEE_SWAP_LIST = 32;

// ---- Functions -------------------------------------------------------------

// Positive when the side to move comes out ahead by making m. Pins and checks are ignored.
int32_t see(const Position& pos, Move m);

// The value of the piece m takes, which no exchange it starts can beat: so this bounds see
// from above at the cost of two loads.
inline int32_t see_bound(const Position& pos, Move m) {
  return see_piece_values[SEE_TYPE_OF_CODE[pos.board[move_to(m)]]];
}
