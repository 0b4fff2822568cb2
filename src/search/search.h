// Alpha-beta and quiescence search: the node procedures and the tables they read.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// One per ply; the node at ply p uses frame p + 2 so that its parent's and grandparent's
// frames exist at the root too.
struct SearchFrame {
  int32_t static_eval;  // SCORE_NONE when the side to move is in check
  Move excluded_move;  // the singular test's skipped move
  Move current_move;  // read by the child as its previous move; MOVE_NULL for a null move
  int32_t double_extensions;  // on the line to the child of current_move, root included
  Move pv[MAX_PLY];
  int32_t pv_length;
};

// The move into a node as the history tables key it: the piece now on its to-square, or
// NO_PIECE at the root and after a null move.
struct PreviousMove {
  int piece;
  int to;
};

constexpr int FRAME_STACK_SIZE = MAX_PLY + 4;
constexpr int ROOT_FRAME = 2;

// [depth][move number]: trunc(ln d * ln m / divisor + base), row 0 and column 0 zero; built
// from the tunable numbers (search/params.h) whenever they change.
using ReductionTable = int32_t[128][256];
extern ReductionTable reduction_table;

// [improving][depth]: searched-move count from which quiet moves are no longer tried.
constexpr int32_t LMP_LIMIT[2][7] = {
    {0, 3, 5, 8, 13, 18, 25},
    {0, 5, 8, 12, 18, 25, 35},
};

// MultiPV: root moves already taken by earlier lines of this iteration.
struct RootExclusion {
  int32_t count;
  Move moves[MAX_MOVES];
};

// Depths from which a step applies; the margins are tunable numbers (search/params.h).
constexpr int PROBCUT_MIN_DEPTH = 5;
constexpr int SEE_PRUNE_MAX_DEPTH = 8;
constexpr int FUTILITY_MAX_DEPTH = 3;
constexpr int LMP_MAX_DEPTH = 6;
constexpr int SINGULAR_MIN_DEPTH = 8;
// Nodes of the main thread between two looks at the clock and the input.
constexpr uint64_t POLL_INTERVAL = 1024;

// ---- Functions -------------------------------------------------------------

void init_reduction_table();

struct SearchThread;
struct SharedSearch;

// Fail-soft negamax from the side to move of the thread's position, one of the threads of
// the search s; leaves the node's pv in frame, one of the thread's frames.
int alpha_beta(SharedSearch& s, SearchThread& t, SearchFrame* frame, int depth, int alpha, int beta, int pv_node,
               int ply);
int quiescence(SharedSearch& s, SearchThread& t, SearchFrame* frame, int alpha, int beta, int ply);

// The main thread's look at the clock, the input and the helpers' progress, due every
// POLL_INTERVAL of its own nodes (own is its count) from both node procedures.
void poll_limits(SharedSearch& shared, SearchThread& t, uint64_t own);

// Read from the parent's frame, which records every move it makes.
inline PreviousMove previous_move(const SearchFrame* frame, const Position& pos) {
  const Move pm = frame[-1].current_move;
  if (pm == MOVE_NONE || pm == MOVE_NULL) return {NO_PIECE, 0};
  return {pos.board[move_to(pm)], move_to(pm)};
}

// Late-move reduction of a quiet move, history correction included, never below 0.
int lmr_reduction(int depth, int move_count, bool pv_node, bool improving, int32_t history_score);
