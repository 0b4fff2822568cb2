// Counting the legal moves of a position without making them: the last ply of perft.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// What threatens the king of the side to move: the pieces that check it and our pieces
// pinned to it.
struct KingGuard {
  Bitboard checkers;
  Bitboard pinned;
  int32_t king;
};

// ---- Functions -------------------------------------------------------------

// The number of moves generate_legal_moves would list, found from destination sets, a
// check mask and pins. En passant, rare and awkward to judge from the board alone, is
// made, tested and taken back, so the position is only borrowed.
int count_legal_moves(Position& pos);

// The side to move must have a king.
KingGuard king_guard(const Position& pos);

// A move that passes leaves the king safe without the test after make_move: out of check,
// neither the king nor a pinned piece moves, and it is no en passant (which takes a second
// pawn off the board).
inline bool surely_legal(const KingGuard& g, Move m) {
  return !g.checkers && !((g.pinned | square_bb(g.king)) & square_bb(move_from(m))) &&
         move_kind(m) != KIND_EN_PASSANT;
}
