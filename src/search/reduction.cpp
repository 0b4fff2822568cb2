// Late-move reductions: a logarithmic table corrected by the move's history.
#include <cmath>

#include "search/search.h"

ReductionTable reduction_table;

void init_reduction_table() {
  for (int d = 0; d < 128; ++d)
    for (int m = 0; m < 256; ++m)
      reduction_table[d][m] = (d == 0 || m == 0) ? 0 : static_cast<int32_t>(std::log(double(d)) * std::log(double(m)) / 2.25 + 0.75);
}

int lmr_reduction(int depth, int move_count, bool pv_node, bool improving, int32_t history_score) {
  int r = reduction_table[depth < 127 ? depth : 127][move_count < 255 ? move_count : 255];
  if (pv_node) --r;
  if (!improving) ++r;
  // A history of +-16384 per table moves the reduction by up to two plies per table.
  r -= history_score / 8192;
  return r < 0 ? 0 : r;
}
