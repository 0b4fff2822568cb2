// Late-move reductions: a logarithmic table corrected by the move's history.
#include <cmath>

#include "search/params.h"
#include "search/search.h"

ReductionTable reduction_table;

void init_reduction_table() {
  // Hundredths in the record; 225 / 100.0 and 75 / 100.0 are exact, so the defaults give
  // the table the plain constants gave.
  const double divisor = search_params.lmr_divisor / 100.0;
  const double base = search_params.lmr_base / 100.0;
  for (int d = 0; d < 128; ++d)
    for (int m = 0; m < 256; ++m)
      reduction_table[d][m] = (d == 0 || m == 0) ? 0 : static_cast<int32_t>(std::log(double(d)) * std::log(double(m)) / divisor + base);
}

int lmr_reduction(int depth, int move_count, bool pv_node, bool improving, int32_t history_score) {
  int r = reduction_table[depth < 127 ? depth : 127][move_count < 255 ? move_count : 255];
  if (pv_node) --r;
  if (!improving) ++r;
  // By default a history of +-16384 per table moves the reduction by up to two plies per table.
  r -= history_score / search_params.lmr_history_divisor;
  return r < 0 ? 0 : r;
}
