// Transposition table: one directly indexed slot per masked key, aged by a generation byte.
#pragma once

#include <cstdint>

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

enum TTBound : uint8_t { BOUND_EXACT = 0, BOUND_LOWER = 1, BOUND_UPPER = 2 };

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

// Sizing counts in 16-byte entries.
static_assert(sizeof(TTEntry) == 16, "a slot must stay 16 bytes");

// entries == nullptr (and count 0) is the absent table: probes miss, stores are skipped.
struct TranspositionTable {
  TTEntry* entries;
  uint64_t count;  // a power of two
  uint8_t generation;  // wraps from 255 to 0
  uint8_t epoch;  // tt_clear count; slots of other epochs are empty
  bool fresh;  // no page written since the allocation (see tt_prefault)
};

extern TranspositionTable tt;

// ---- Functions -------------------------------------------------------------

// mib is 1..2048; the table gets the largest power-of-two entry count that fits.
void tt_resize(int mib);
void tt_clear();
void tt_release();
// A freshly mapped table gets its memory from the kernel page by page, each zero-filled
// at its first write; this writes every page once so that the cost is paid here (at
// isready, before a benchmark's clock starts) and not inside the first search.
void tt_prefault();

// Per mille of the table written by this search, counted over its first thousand slots.
int tt_hashfull();

// Entry count that tt_resize gives for a size in MiB.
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

// Started right after a move is made, so the slot is on its way from memory while the
// child does its first checks.
inline void tt_prefetch(uint64_t key) {
  if (tt.entries) __builtin_prefetch(tt.entries + (key & (tt.count - 1)));
}

// On a hit, out holds the slot with its score converted to this ply.
inline bool tt_probe(uint64_t key, int ply, TTEntry& out) {
  if (!tt.entries) return false;
  const TTEntry& e = tt.entries[key & (tt.count - 1)];
  if (e.key != key || e.epoch != tt.epoch) return false;
  out = e;
  out.score = static_cast<int16_t>(score_from_tt(e.score, ply));
  return true;
}

// A slot of another position survives when it is from this search and deeper.
inline void tt_store(uint64_t key, int32_t score, int bound, int depth, Move move, int ply) {
  if (!tt.entries) return;
  TTEntry& e = tt.entries[key & (tt.count - 1)];
  if (e.epoch == tt.epoch && e.key != 0 && e.key != key && e.generation == tt.generation && depth < e.depth) return;
  e.key = key;
  e.score = static_cast<int16_t>(score_to_tt(score, ply));
  e.move = move;
  e.depth = static_cast<uint8_t>(depth > 255 ? 255 : (depth < 0 ? 0 : depth));
  e.bound = static_cast<uint8_t>(bound);
  e.generation = tt.generation;
  e.epoch = tt.epoch;
}

// The cut-off test of a hit with converted score s against the window.
inline bool tt_cuts(const TTEntry& e, int alpha, int beta) {
  return e.bound == BOUND_EXACT || (e.bound == BOUND_LOWER && e.score >= beta) ||
         (e.bound == BOUND_UPPER && e.score <= alpha);
}
