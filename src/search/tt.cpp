// Allocation, clearing and release of the transposition table.
#include "search/tt.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TranspositionTable tt = {nullptr, 0, 0, 0, false};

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

// On Linux the table comes straight from the kernel as an anonymous mapping: its pages are
// zero already and are only touched when the search first writes them, so creating the
// default 64 MiB table at start-up costs nothing. Elsewhere it is allocated and zeroed.
#if defined(__linux__)
static TTEntry* allocate_zeroed(size_t bytes) {
  const size_t align = bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : 1;
  const size_t span = bytes + (align > 1 ? align : 0);
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = align > 1 ? (start + align - 1) & ~(uintptr_t(align) - 1) : start;
  // Give back the slack before and after the aligned block.
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = aligned + bytes, end = start + span;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
#if defined(MADV_HUGEPAGE)
  if (align > 1) madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<TTEntry*>(aligned);
}

static void free_table(TTEntry* entries, size_t bytes) { munmap(entries, bytes); }
#else
static TTEntry* allocate_zeroed(size_t bytes) {
  const size_t align = bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : alignof(TTEntry);
  void* mem = std::aligned_alloc(align, bytes);
  if (mem) std::memset(mem, 0, bytes);
  return static_cast<TTEntry*>(mem);
}

static void free_table(TTEntry* entries, size_t) { std::free(entries); }
#endif

void tt_release() {
  if (tt.entries) free_table(tt.entries, tt.count * sizeof(TTEntry));
  tt.entries = nullptr;
  tt.count = 0;
  tt.epoch = 0;
  tt.fresh = false;
}

void tt_resize(int mib) {
  tt_release();
  const uint64_t count = tt_entry_count(mib);
  // Power-of-two sizes of at least one huge page are multiples of it, as aligned
  // allocation requires.
  TTEntry* entries = allocate_zeroed(count * sizeof(TTEntry));
  if (!entries) return;
  tt.entries = entries;
  tt.count = count;
  tt.fresh = true;
}

void tt_prefault() {
  if (!tt.fresh) return;
  tt.fresh = false;
  // Writing back the byte just read changes nothing, also when a search has already
  // stored results, but makes each page the table's own.
  constexpr size_t PAGE_BYTES = 4096;
  volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(tt.entries);
  const size_t size = tt.count * sizeof(TTEntry);
  for (size_t i = 0; i < size; i += PAGE_BYTES) bytes[i] = bytes[i];
}

void tt_clear() {
  // A new epoch empties every slot at once (the benchmark clears before each position).
  // Only when the epoch byte wraps are the slots really zeroed, so that a slot left from
  // 256 clears ago cannot come back.
  if (++tt.epoch == 0 && tt.entries) std::memset(tt.entries, 0, tt.count * sizeof(TTEntry));
  tt.generation = 0;
}
