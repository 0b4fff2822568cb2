// Allocation, clearing and release of the transposition table.
#include "search/tt.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

TranspositionTable tt = {nullptr, 0, 0, 0, false};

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
  table_memory_free(tt.entries, tt.count * sizeof(TTEntry));
  tt.entries = nullptr;
  tt.count = 0;
  tt.epoch = 0;
  tt.fresh = false;
}

void tt_resize(int mib) {
  tt_release();
  const uint64_t count = tt_entry_count(mib);
  // Memory from the system is zero already and is backed only where the search writes.
  TTEntry* entries = static_cast<TTEntry*>(table_memory_alloc(count * sizeof(TTEntry)));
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

int tt_hashfull() {
  const uint64_t sample = tt.count < 1000 ? tt.count : 1000;
  if (sample == 0) return 0;
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; ++i) {
    const TTEntry& e = tt.entries[i];
    used += e.key != 0 && e.epoch == tt.epoch && e.generation == tt.generation;
  }
  return static_cast<int>(used * 1000 / sample);
}
