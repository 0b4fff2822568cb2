// What one search thread owns: everything a search writes, gathered in one record that
// the search functions take instead of module-level state. Tables that are built once and
// only read afterwards (attacks, magics, Zobrist keys, the reduction table, KPK) stay
// shared, and so does the transposition table, by design.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/types.h"
#include "eval/eval.h"
#include "position/position.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/search.h"

// ---- Data ------------------------------------------------------------------

// Thread 0 is the command loop's own: it alone reads input, watches the clock and prints.
// The others (helpers) search the same root into the shared table until it says stop.
//
// Only nodes and tb_hits are read by another thread while the search runs; every other
// field is the owner's until the search has ended, when the main thread may read the root
// lines and depths of all. The record is large (the continuation history alone is over
// 1 MiB), so it lives in memory of its own, never on a stack. New state that a search writes comes
// here too, never into a module-level table: see the end of the record.
struct SearchThread {
  // The root position, copied in at the start of every search; the search makes and
  // unmakes its moves here. First, so that the hottest record sits at the address the
  // search functions are handed.
  Position pos;
  // One per ply; the node at ply p uses frame p + 2 (ROOT_FRAME is the root's).
  SearchFrame frames[FRAME_STACK_SIZE];
  std::atomic<uint64_t> nodes;  // alpha-beta and quiescence entries and tree probes
  std::atomic<uint64_t> tb_hits;  // successful tablebase probes
  int32_t seldepth;  // largest ply reached in this search
  int32_t root_depth;  // depth of the iteration in progress
  int32_t completed_depth;  // last iteration whose first line finished; 0 before any
  int32_t index;  // 0 for the main thread
  // Main thread only: its own node count at which the node limit is next compared with
  // the count of all threads.
  uint64_t node_check;
  // MultiPV: root moves already taken by earlier lines of this iteration, after the moves
  // that searchmoves or a level keep out for the whole search.
  RootExclusion root_exclusion;
  RootLine lines[MAX_LINES];
  HistoryTables history;
  // The evaluation's caches and, under Style NNUE, the network's accumulator stack, which
  // the search pushes and pops with every move it makes and unmakes on pos. Whatever else
  // an evaluation keeps per thread belongs in this record too.
  EvalState eval;
};
