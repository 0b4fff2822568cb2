// Static exchange evaluation: the material outcome of a capture sequence on one square.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// Exchange values of their own: the evaluation's material scale would make the king
// recapture look cheap, and the exchange only needs a rough, stable ordering of pieces.
constexpr int32_t see_piece_values[6] = {100, 300, 300, 500, 900, 20000};

// One entry per capture of the exchange plus the move itself. With 32 pieces at most 30
// captures can follow the move; longer exchanges (only possible from odd FEN set-ups)
// are cut at the list's end.
constexpr int SEE_SWAP_LIST = 32;

// ---- Functions -------------------------------------------------------------

// Positive when the side to move comes out ahead by making m. Pins and checks are ignored.
int32_t see(const Position& pos, Move m);

// No exchange gains more than the piece it starts by taking (an empty target, a quiet
// promotion, counts as a pawn, as in see), so this bounds see from above at the cost of
// one load.
inline int32_t see_bound(const Position& pos, Move m) {
  const int code = pos.board[move_to(m)];
  if (move_kind(m) == KIND_EN_PASSANT || code == NO_PIECE) return see_piece_values[PAWN];
  return see_piece_values[piece_type(code)];
}
