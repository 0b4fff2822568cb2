// What a `go` asks for and the search-wide state that the command loop and the poller share.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct SearchLimits {
  int32_t wtime;
  int32_t btime;
  int32_t winc;
  int32_t binc;
  int32_t movestogo;
  int32_t movetime;
  int32_t depth;
  int32_t nodes;
  int32_t infinite;  // flag in a 32-bit slot
  int32_t ponder;  // flag: the interface ponders on the position; no bestmove before ponderhit or stop
  int32_t mate;  // mate in at most this many moves wanted; 0 = none
  int32_t searchmoves_given;  // flag: the go had the word, even if none of its moves was legal
  int32_t searchmove_count;  // 0 = every legal root move
  Move searchmoves[MAX_MOVES];  // legal root moves the search is restricted to
  // flag: a search run by a program rather than an interface (the data generator): no
  // info or bestmove lines, and standard input is left alone.
  int32_t quiet;
};

struct SearchState {
  uint64_t nodes;
  uint64_t tb_hits;  // successful tablebase probes
  int32_t seldepth;
  int32_t iteration_depth;
  bool stop;
  // The interface ponders: cleared by ponderhit, stop or quit; bestmove waits for that.
  bool pondering;
  bool quiet;  // the go's quiet flag
  Move best_move;
};

extern SearchState search_state;

// The MultiPV option: number of principal lines per iteration, 1..256.
extern int32_t multi_pv;
// The Ponder option: bestmove then also names the reply the interface may ponder on.
extern bool ponder_enabled;

// ---- Functions -------------------------------------------------------------

// Searches pos within the limits, prints info lines and exactly one bestmove line.
void run_search(Position& pos, const SearchLimits& limits);
