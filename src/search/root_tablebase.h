// A root the tables hold: in clocked play the tables' move answers at once; an analysis
// ranks the root moves by the tables, searches the moves that keep the best verdict first,
// and reports each line's verdict until its pv shows a mate.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/driver.h"

// ---- Functions -------------------------------------------------------------

struct SharedSearch;

// The tablebase answers the root outright (info verdict line and bestmove) when it holds
// the position and its move is one of allowed; false otherwise, and nothing is printed.
bool root_tablebase_move(SharedSearch& s, Position& pos, const MoveList& allowed);

// Ranks the root moves when the tables hold the root. Returns how many of the allowed root
// moves keep the best verdict, best_wdl (0 when the tables do not hold the root).
int rank_root_moves(SharedSearch& s, Position& pos, const MoveList& allowed, int& best_wdl);
// Whether the ranked move m keeps the verdict best_wdl.
bool keeps_verdict(const SharedSearch& s, Move m, int best_wdl);

// What a line reports: its score, except at a ranked root, where a line shows its move's
// verdict unless its pv shows the mate. verdict tells which of the two it is.
int32_t reported_score(const SharedSearch& s, Position& pos, const RootLine& line, bool& verdict);
// The info line of line k of the iteration of that depth, with the score it reports.
void print_line(SharedSearch& s, Position& pos, int depth, int k, const RootLine& line);
// Best reported score first; at a ranked root equal scores go by the tables' rank. Stable,
// so lines the search could not tell apart keep its order.
void sort_lines(const SharedSearch& s, Position& pos, RootLine* lines, int count);
