// The tables that a new game and the Clear Hash button empty.
#include "search/new_game.h"

#include "search/pool.h"

void clear_search_tables() {
  pool_clear_table();
  pool_clear_history();
}

void new_game(Position& pos) {
  clear_search_tables();
  set_fen(pos, START_FEN);
}
