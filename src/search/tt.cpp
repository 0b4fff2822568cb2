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
  // Doubling while twice the slots still fit leaves the largest power of two that fits.
  if (bytes >= 2 * sizeof(TTSlot))
    while (count * 2 * sizeof(TTSlot) <= bytes) count *= 2;
  return count;
}

void tt_release() {
  table_memory_free(tt.slots, tt.count * sizeof(TTSlot));
  tt.slots = nullptr;
  tt.count = 0;
  tt.epoch = 0;
  tt.fresh = false;
}

bool tt_resize(int mib) {
  const uint64_t count = tt_entry_count(mib);
  // The new table first: when the system refuses it, the search still has the old one.
  // Memory from the system is zero already (the empty slot) and is backed only where the
  // search writes.
  TTSlot* slots = static_cast<TTSlot*>(table_memory_alloc(count * sizeof(TTSlot)));
  if (!slots) return false;
  tt_release();
  tt.slots = slots;
  tt.count = count;
  tt.fresh = true;
  return true;
}

bool tt_prefault_begin() {
  if (!tt.fresh) return false;
  tt.fresh = false;
  return true;
}

void tt_prefault_slots(uint64_t first, uint64_t last) {
  // Writing back the byte just read changes nothing, also when a search has already
  // stored results, but makes each page the table's own. No search runs meanwhile.
  constexpr size_t PAGE_BYTES = 4096;
  volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(tt.slots + first);
  const size_t size = (last - first) * sizeof(TTSlot);
  for (size_t i = 0; i < size; i += PAGE_BYTES) bytes[i] = bytes[i];
}

void tt_prefault() {
  if (tt_prefault_begin()) tt_prefault_slots(0, tt.count);
}

bool tt_clear_begin() {
  tt.generation = 0;
  // A new epoch empties every slot at once (the benchmark clears before each position).
  // Only when the epoch byte wraps are the slots really zeroed, so that a slot left from
  // 256 clears ago cannot come back.
  return ++tt.epoch == 0 && tt.slots;
}

void tt_zero_slots(uint64_t first, uint64_t last) {
  std::memset(static_cast<void*>(tt.slots + first), 0, (last - first) * sizeof(TTSlot));
}

void tt_clear() {
  if (tt_clear_begin()) tt_zero_slots(0, tt.count);
}

int tt_hashfull() {
  const uint64_t sample = tt.count < 1000 ? tt.count : 1000;
  if (sample == 0) return 0;
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; ++i) {
    // An estimate: a slot torn by a writer meanwhile counts by its data word alone.
    const uint64_t word = tt.slots[i].data.load(std::memory_order_relaxed);
    TTData d;
    std::memcpy(&d, &word, sizeof d);
    used += word != 0 && d.epoch == tt.epoch && d.generation == tt.generation;
  }
  return static_cast<int>(used * 1000 / sample);
}
