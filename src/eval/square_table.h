// Per-square tables written as a board diagram (rank 8 first) and turned into a1 = 0 order.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

struct SquareTable {
  int16_t v[64];
};

// ---- Functions -------------------------------------------------------------

constexpr SquareTable from_diagram(const int16_t (&rows)[64]) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t.v[sq] = rows[sq ^ 56];
  return t;
}
