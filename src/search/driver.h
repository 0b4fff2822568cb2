// Iterative deepening with MultiPV lines, aspiration windows and info reporting.
#pragma once

#include <cstdint>

#include "core/types.h"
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

extern RootLine root_lines[MAX_LINES];

// ---- Functions -------------------------------------------------------------

AspirationWindow aspiration_window(int32_t prev);
// Widens the side the score fell out of; false when the score lies inside the window.
bool widen_window(AspirationWindow& w, int32_t score);

// The one bestmove line of a search: "bestmove best", with "ponder <reply>" when the
// Ponder option is on and a reply is known; line is the principal line best came from, or
// null. While the interface still ponders, it first waits for ponderhit or stop.
void answer_bestmove(Position& pos, Move best, const RootLine* line);

// One "info depth ..." line for MultiPV line line_index, flushed; pos is the root, whose
// castling rules give the moves' text. verdict: the score is a tablebase verdict, whose
// win/draw/loss chances are certain.
void print_info(const Position& pos, int depth, int line_index, int32_t score, const Move* pv, int pv_length,
                bool verdict = false);

// "info currmove" for the root move number (from 1) being searched, once the search has
// run for CURRMOVE_AFTER_MS. pos may have the move made: its castling rules are the root's.
void report_root_move(const Position& pos, Move m, int number);
