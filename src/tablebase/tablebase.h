// The adapter between the engine and the Fathom Syzygy probing library.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// 0 = tablebases off; otherwise the largest piece count (kings included) with tables.
extern int32_t tb_piece_limit;

// ---- Functions -------------------------------------------------------------

// Initialises the library with a path list and sets the limit. The library separates the
// directories by ':', or by ';' on Windows, where drive letters hold ':'.
void tb_configure(const char* path);

// Win/draw/loss from the side to move, -2..2; false when the probe failed.
bool tb_probe_wdl(const Position& pos, int* wdl);

// Success with a legal move (possibly 0 for a mated or stalemated root), or failure. With
// wdl, a success with a move also gives the root's verdict, -2..2 as tb_probe_wdl's.
bool tb_root_move(Position& pos, Move* out, int* wdl = nullptr);

// The search score of a verdict found at ply: a win counts like a mate, less for each ply
// to the table position, so that the shortest way into a won table is preferred and a
// score read back from the hash table at another ply stays below every real mate.
inline int32_t tb_wdl_score(int wdl, int ply) {
  if (wdl >= 2) return SCORE_TB_WIN - ply;
  if (wdl <= -2) return ply - SCORE_TB_WIN;
  return wdl;  // cursed win 1, draw 0, blessed loss -1
}
