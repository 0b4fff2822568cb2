// What a search tells the interface: the info line of a searched line, the currmove
// reports, the answer of a root without moves, and the one bestmove line of every search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "position/position.h"
#include "search/driver.h"

// ---- Functions -------------------------------------------------------------

struct SharedSearch;

// " score mate N" for a real mate, N moves, negative when mated; " score cp N" otherwise,
// tablebase verdicts on the scale of TB_WIN_CP. Returns what snprintf returns.
int format_score(char* buf, size_t cap, int32_t score);
// " wdl W D L": certain for a verdict, else the model's chances of the score.
int format_wdl(char* buf, size_t cap, const Position& pos, int32_t score, bool verdict);

// One "info depth ..." line for MultiPV line line_index, flushed; pos is the root, whose
// castling rules give the moves' text. verdict: the score is a tablebase verdict, whose
// win/draw/loss chances are certain.
void print_info(const SharedSearch& s, const Position& pos, int depth, int line_index, int32_t score,
                const Move* pv, int pv_length, bool verdict = false);

// "info currmove" for the root move number (from 1) being searched, once the search has
// run for CURRMOVE_AFTER_MS. pos may have the move made: its castling rules are the root's.
void report_root_move(const SharedSearch& s, const Position& pos, Move m, int number);

// The one bestmove line of a search: "bestmove best", with "ponder <reply>" when the
// Ponder option is on and a reply is known; line is the principal line best came from, or
// null. While the interface still ponders, it first waits for ponderhit or stop.
void answer_bestmove(SharedSearch& s, Position& pos, Move best, const RootLine* line);

// A root without moves still reports its result, so that the interface shows why there
// is no move: mated (mate 0) or stalemate (a draw).
void answer_no_move(SharedSearch& s, Position& pos);
