// Allocation, clearing and release of the transposition table.
#include "search/tt.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TranspositionTable tt = {nullptr, 0, 0, 0};

// Probes land anywhere in the table; with 2 MiB pages a 64 MiB table needs 32 TLB entries
// instead of 16384, which saves a page walk on most probes.
constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

uint64_t tt_entry_count(int mib) {
  if (mib < 1) mib = 1;  // the option handler clamps; this keeps the shift defined anyway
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
  tt.epoch = 0;
}

void tt_resize(int mib) {
  tt_release();
  const uint64_t count = tt_entry_count(mib);
  const size_t bytes = count * sizeof(TTEntry);
  // aligned_alloc needs a size that is a multiple of the alignment: true for every
  // power-of-two table of at least one huge page.
  const size_t align = bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : alignof(TTEntry);
  void* mem = std::aligned_alloc(align, bytes);
  if (!mem) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (align == HUGE_PAGE_BYTES) madvise(mem, bytes, MADV_HUGEPAGE);
#endif
  std::memset(mem, 0, bytes);
  tt.entries = static_cast<TTEntry*>(mem);
  tt.count = count;
}

void tt_clear() {
  // A new epoch empties every slot at once (the benchmark clears before each position).
  // Only when the epoch byte wraps are the slots really zeroed, so that a slot left from
  // 256 clears ago cannot come back.
  if (++tt.epoch == 0 && tt.entries) std::memset(tt.entries, 0, tt.count * sizeof(TTEntry));
  tt.generation = 0;
}
