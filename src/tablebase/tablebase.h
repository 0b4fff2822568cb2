// The adapter between the engine and the Fathom Syzygy probing library.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// 0 = tablebases off; otherwise the largest piece count (kings included) with tables.
extern int32_t tb_piece_limit;

// ---- Functions -------------------------------------------------------------

// Initialises the library with a path list (':'-separated on POSIX) and sets the limit.
void tb_configure(const char* path);

// Win/draw/loss from the side to move, -2..2; false when the probe failed.
bool tb_probe_wdl(const Position& pos, int* wdl);

// Success with a legal move (possibly 0 for a mated or stalemated root), or failure.
bool tb_root_move(Position& pos, Move* out);
