// Iterative deepening with MultiPV lines and aspiration windows: the root lines a search
// records, the window rules, and the helpers' part in a search. The reporting of the
// lines is search/report.h's, the tables' root search/root_tablebase.h's.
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

// Window around the previous iteration's score (its first half-width is a tunable number,
// search/params.h); doubled on each failure.
struct AspirationWindow {
  int32_t alpha;
  int32_t beta;
  int32_t delta;
};

constexpr int ASPIRATION_MIN_DEPTH = 5;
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

// The MultiPV option: number of principal lines per iteration, 1..256.
extern int32_t multi_pv;
// The Ponder option: bestmove then also names the reply the interface may ponder on.
extern bool ponder_enabled;

// ---- Functions -------------------------------------------------------------

AspirationWindow aspiration_window(int32_t prev);
// Widens the side the score fell out of; false when the score lies inside the window.
bool widen_window(AspirationWindow& w, int32_t score);

struct SearchThread;
struct SharedSearch;

// A helper's whole part in the search s: it copies the root, deepens on its own like the
// main thread but prints nothing, and returns when the main thread sets the stop flag or
// its last depth is done.
void helper_search(SharedSearch& s, SearchThread& t);
