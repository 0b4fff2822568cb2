// The adapter of a build without Fathom (the browser's, which has no file system to hold
// tables): no path finds a table, so every probe fails and the search never asks again.
#include "tablebase/tablebase.h"

void tb_configure(const char*) {
  tb_piece_limit = 0;
  tb_table_count = 0;
}

bool tb_probe_wdl(const Position&, int*) { return false; }

bool tb_probe_wdl_fresh(const Position&, int*) { return false; }

bool tb_root_move(Position&, Move*, int*) { return false; }

bool tb_rank_root(Position&, TbRootRanking&) { return false; }
