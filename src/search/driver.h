// Iterative deepening with MultiPV lines, aspiration windows and info reporting.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "movegen/movegen.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct RootLine {
  Move first_move;
  int32_t score;
  Move pv[MAX_PLY];
  int32_t pv_length;
};

constexpr int MAX_LINES = 256;

// Window around the previous iteration's score; doubled on each failure.
struct AspirationWindow {
  int32_t alpha;
  int32_t beta;
  int32_t delta;
};

constexpr int ASPIRATION_MIN_DEPTH = 5;
constexpr int32_t ASPIRATION_DELTA = 25;
// A bound this close to a mate score opens fully: mate scores need the whole range.
constexpr int32_t ASPIRATION_LIMIT = 31900;

// The lowest score of a real mate: mated at the deepest ply a node can have. Scores from
// SCORE_MATE_BOUND up to it are tablebase verdicts, which prove no mate.
constexpr int32_t SCORE_MATE_MIN = SCORE_MATE - (MAX_PLY - 1);
// A tablebase win is printed as this many centipawns less the plies to the table position:
// decisive in every GUI, and never mistaken for a mate.
constexpr int32_t TB_WIN_CP = 20000;

// currmove lines start once a search has run this long: a GUI then shows what is searched.
constexpr int64_t CURRMOVE_AFTER_MS = 1000;

// Iterations go no deeper than this: history bonuses (depth squared) and the reduction
// table are sized for it.
constexpr int MAX_SEARCH_DEPTH = MAX_PLY - 1;

// What the threads of one search share: set by the main thread before the helpers wake,
// and only read while they search.
struct SearchPlan {
  const Position* root;  // the command loop's position, which no thread changes meanwhile
  int32_t threads;  // taking part, the main thread included
  int32_t max_depth;
  int32_t line_count;
  // Root moves kept out of the whole search (searchmoves, a level's screen); every
  // thread's exclusion list begins with them.
  int32_t unlisted;
  Move unlisted_moves[MAX_MOVES];
  // The root moves the search may play; at a root the tables rank, the first keeping lines
  // take only those of them whose verdict is best_wdl.
  MoveList allowed;
  int32_t keeping;
  int32_t best_wdl;
  bool infinite;  // go infinite: only a stop ends the search, however deep it got
};

extern SearchPlan search_plan;

// ---- Functions -------------------------------------------------------------

AspirationWindow aspiration_window(int32_t prev);
// Widens the side the score fell out of; false when the score lies inside the window.
bool widen_window(AspirationWindow& w, int32_t score);

struct SearchThread;

// A helper's whole part in a search: it copies the root, deepens on its own like the main
// thread but prints nothing, and returns when the main thread sets the stop flag or its
// last depth is done.
void helper_search(SearchThread& t);
