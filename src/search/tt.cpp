// Allocation, clearing and release of the transposition table.
#include "search/tt.h"

#include <cstdlib>
#include <cstring>

TranspositionTable tt = {nullptr, 0, 0};

uint64_t tt_entry_count(int mib) {
  const uint64_t bytes = static_cast<uint64_t>(mib) << 20;
  uint64_t count = 1;
  // Doubling while twice the entries still fit leaves the largest power of two that fits.
  if (bytes >= 2 * sizeof(TTEntry))
    while (count * 2 * sizeof(TTEntry) <= bytes) count *= 2;
  return count;
}

void tt_release() {
  std::free(tt.entries);
  tt.entries = nullptr;
  tt.count = 0;
}

void tt_resize(int mib) {
  tt_release();
  const uint64_t count = tt_entry_count(mib);
  tt.entries = static_cast<TTEntry*>(std::calloc(count, sizeof(TTEntry)));
  tt.count = tt.entries ? count : 0;
}

void tt_clear() {
  if (tt.entries) std::memset(tt.entries, 0, tt.count * sizeof(TTEntry));
  tt.generation = 0;
}
