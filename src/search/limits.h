// What a `go` asks for and the search-wide state that the command loop and the poller share.
#pragma once

#include <atomic>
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
  int64_t nodes;  // a count of nodes may pass the int32 range on a long analysis
  int32_t infinite;  // flag in a 32-bit slot
  int32_t ponder;  // flag: the interface ponders on the position; no bestmove before ponderhit or stop
  int32_t mate;  // mate in at most this many moves wanted; 0 = none
  int32_t searchmoves_given;  // flag: the go had the word, even if none of its moves was legal
  int32_t searchmove_count;  // 0 = every legal root move
  Move searchmoves[MAX_MOVES];  // legal root moves the search is restricted to
  // flag: a search run by a program rather than an interface (the data generator): no
  // info or bestmove lines, and standard input is left alone.
  int32_t quiet;
  // flag: the search reads no input, which waits for the command loop. The benchmark's
  // node count is its signature: a stop or quit typed behind it must not cut it short.
  int32_t leave_input;
};

// Where a search stands. Only the main thread writes it; the others read stop.
struct SearchState {
  // Set by the clock, the node limit, stop or quit, and by the main thread to end its
  // helpers. Every thread reads it at every node.
  std::atomic<bool> stop;
  // The interface ponders: cleared by ponderhit, stop or quit; bestmove waits for that.
  bool pondering;
  bool quiet;  // the go's quiet flag
  bool read_input;  // the poller runs during the search: neither quiet nor leave_input
  Move best_move;
  uint64_t nodes;  // of every thread, once the search has ended; read by the benchmark
  // How many threads search each iteration depth at the moment: the helpers choose their
  // next depth by it. Written by every thread, once per iteration.
  std::atomic<int32_t> searching[MAX_PLY];
  // A helper has completed the deepest iteration the search allows: the main thread then
  // ends the search, whose answer that helper holds.
  std::atomic<bool> last_depth_done;
};

// ---- Functions -------------------------------------------------------------

struct SharedSearch;

// Searches pos within the limits on that many threads (at most the pool's size), prints
// info lines and exactly one bestmove line; s is the record the threads share, and holds
// the result (state.best_move, state.nodes) afterwards. pos stays as it was; each thread
// searches a copy of its own.
void run_search(SharedSearch& s, Position& pos, const SearchLimits& limits, int threads = 1);

// The state of s set for a search within the limits: not stopped, quiet or pondering as
// the limits say, nothing found yet. run_search begins so; an answer given without a
// search (a book move) begins so too, so that it never reads the last search's flags.
void search_begin(SharedSearch& s, const SearchLimits& limits);
