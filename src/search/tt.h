// Transposition table: one directly indexed slot per masked key, aged by a generation byte,
// shared by every search thread without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

enum TTBound : uint8_t { BOUND_EXACT = 0, BOUND_LOWER = 1, BOUND_UPPER = 2 };

// What a probe hands out: the slot's fields, the score converted to the probing node.
struct TTEntry {
  uint64_t key;  // 0 marks an empty slot
  int16_t score;  // mate-like scores relative to the node that stored them
  uint16_t move;
  uint8_t depth;  // clamped to 255; quiescence entries have depth 0
  uint8_t bound;
  uint8_t generation;
  // Clear count at the time of writing, in the slot's spare byte: a slot of an earlier
  // clear reads as empty, so clearing needs no pass over the table.
  uint8_t epoch;
};

// The fields after the key, packed into the slot's second word.
struct TTData {
  int16_t score;
  uint16_t move;
  uint8_t depth;
  uint8_t bound;
  uint8_t generation;
  uint8_t epoch;
};
static_assert(sizeof(TTData) == 8, "the data must fill one word");

// Threads read and write slots at the same time, each word at once but the two words
// apart, so a slot can hold one writer's key and another's data. The key is therefore
// kept XOR the data: a torn slot fails the key test and reads as a miss. Relaxed atomics
// make each word one plain load or store and tell the compiler that others write here.
struct TTSlot {
  std::atomic<uint64_t> check;  // key XOR data; 0 with data 0 is the empty slot
  std::atomic<uint64_t> data;   // a TTData
};

// Sizing counts in 16-byte slots.
static_assert(sizeof(TTSlot) == 16, "a slot must stay 16 bytes");

// slots == nullptr (and count 0) is the absent table: probes miss, stores are skipped.
struct TranspositionTable {
  TTSlot* slots;
  uint64_t count;  // a power of two
  uint8_t generation;  // wraps from 255 to 0
  uint8_t epoch;  // tt_clear count; slots of other epochs are empty
  bool fresh;  // no page written since the allocation (see tt_prefault)
};

extern TranspositionTable tt;

// ---- Functions -------------------------------------------------------------

// Replaces the table by an empty one of the largest power-of-two slot count that fits in
// mib MiB. When the system cannot give the memory the old table stays as it was, and the
// result is false.
bool tt_resize(int mib);
void tt_clear();
void tt_release();
// A freshly mapped table gets its memory from the kernel page by page, each zero-filled
// at its first write; this writes every page once so that the cost is paid here (at
// isready, before a benchmark's clock starts) and not inside the first search.
void tt_prefault();

// The two halves of a clear and of a pre-fault, for callers that split the pass over the
// slots between threads: begin does what concerns the whole table and says whether the
// slots need the pass; the range functions do it for slots [first, last).
bool tt_clear_begin();
bool tt_prefault_begin();
void tt_zero_slots(uint64_t first, uint64_t last);
void tt_prefault_slots(uint64_t first, uint64_t last);

// Per mille of the table written by this search, counted over its first thousand slots.
int tt_hashfull();

// Slot count that tt_resize gives for a size in MiB.
uint64_t tt_entry_count(int mib);

inline void tt_new_search() { ++tt.generation; }

// Mate-like scores are kept as distances from the storing node, so a transposition
// reached at another ply reads the right mate distance.
inline int32_t score_to_tt(int32_t s, int ply) {
  if (s >= SCORE_MATE_BOUND) return s + ply;
  if (s <= -SCORE_MATE_BOUND) return s - ply;
  return s;
}
inline int32_t score_from_tt(int32_t s, int ply) {
  if (s >= SCORE_MATE_BOUND) return s - ply;
  if (s <= -SCORE_MATE_BOUND) return s + ply;
  return s;
}

inline TTData tt_unpack(uint64_t word) {
  TTData d;
  std::memcpy(&d, &word, sizeof d);
  return d;
}

inline uint64_t tt_pack(const TTData& d) {
  uint64_t word;
  std::memcpy(&word, &d, sizeof word);
  return word;
}

// Started right after a move is made, so the slot is on its way from memory while the
// child does its first checks.
inline void tt_prefetch(uint64_t key) {
  if (tt.slots) __builtin_prefetch(tt.slots + (key & (tt.count - 1)));
}

// On a hit, out holds the slot with its score converted to this ply. A hit says only that
// the slot was written whole for this key; its move must still be tested on the board.
inline bool tt_probe(uint64_t key, int ply, TTEntry& out) {
  if (!tt.slots) return false;
  const TTSlot& slot = tt.slots[key & (tt.count - 1)];
  const uint64_t word = slot.data.load(std::memory_order_relaxed);
  if ((slot.check.load(std::memory_order_relaxed) ^ word) != key) return false;
  const TTData d = tt_unpack(word);
  if (d.epoch != tt.epoch) return false;
  out.key = key;
  out.score = static_cast<int16_t>(score_from_tt(d.score, ply));
  out.move = d.move;
  out.depth = d.depth;
  out.bound = d.bound;
  out.generation = d.generation;
  out.epoch = d.epoch;
  return true;
}

// A slot of another position survives when it is from this search and deeper. The slot's
// old contents may be torn, which can only make that test keep or drop the wrong result.
inline void tt_store(uint64_t key, int32_t score, int bound, int depth, Move move, int ply) {
  if (!tt.slots) return;
  TTSlot& slot = tt.slots[key & (tt.count - 1)];
  const uint64_t old_word = slot.data.load(std::memory_order_relaxed);
  const uint64_t old_key = slot.check.load(std::memory_order_relaxed) ^ old_word;
  const TTData old = tt_unpack(old_word);
  if (old.epoch == tt.epoch && old_key != 0 && old_key != key && old.generation == tt.generation && depth < old.depth)
    return;
  TTData d;
  d.score = static_cast<int16_t>(score_to_tt(score, ply));
  d.move = move;
  d.depth = static_cast<uint8_t>(depth > 255 ? 255 : (depth < 0 ? 0 : depth));
  d.bound = static_cast<uint8_t>(bound);
  d.generation = tt.generation;
  d.epoch = tt.epoch;
  const uint64_t word = tt_pack(d);
  slot.data.store(word, std::memory_order_relaxed);
  slot.check.store(key ^ word, std::memory_order_relaxed);
}

// The cut-off test of a hit with converted score s against the window.
inline bool tt_cuts(const TTEntry& e, int alpha, int beta) {
  return e.bound == BOUND_EXACT || (e.bound == BOUND_LOWER && e.score >= beta) ||
         (e.bound == BOUND_UPPER && e.score <= alpha);
}
