// Counting the legal moves of a position without making them: the last ply of perft.
#pragma once

#include "position/position.h"

// ---- Functions -------------------------------------------------------------

// The number of moves generate_legal_moves would list, found from destination sets, a
// check mask and pins. En passant and castling, which are rare and awkward to judge from
// the board alone, are made, tested and taken back, so the position is only borrowed.
int count_legal_moves(Position& pos);
