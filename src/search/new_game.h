// What a new game and the Clear Hash button forget: the transposition table and every
// search thread's history, killer and counter-move tables.
#pragma once

#include "position/position.h"

// ---- Functions -------------------------------------------------------------

// Empties the transposition table and the history, killer and counter-move tables of
// every thread, each thread its own share.
void clear_search_tables();

// A new game: cleared tables and the start position in pos.
void new_game(Position& pos);
