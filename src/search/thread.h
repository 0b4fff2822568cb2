// What one search thread owns (SearchThread) and what all the threads of one search share
// (SharedSearch): everything a search writes, gathered in two records that the search
// functions take instead of module-level state. Tables that are built once and only read
// afterwards (attacks, magics, Zobrist keys, the reduction table, KPK) stay shared, and so
// does the transposition table, by design.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/types.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/driver.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/timeman.h"
#include "tablebase/tablebase.h"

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
  // A helper's history tables hold what a search wrote. A record that has not searched
  // since its tables were zeroed needs neither ageing nor clearing, which would only bring
  // in its pages: over a megabyte for each of what may be a thousand helpers.
  bool history_written;
  // Main thread only: its own node count at which the node limit is next compared with
  // the count of all threads, and the one at which it next looks at the clock and input
  // (never for a helper).
  uint64_t node_check;
  uint64_t next_poll;
  // MultiPV: root moves already taken by earlier lines of this iteration, after the moves
  // that searchmoves or a level keep out for the whole search.
  RootExclusion root_exclusion;
  RootLine lines[MAX_LINES];
  // Main thread only: the nodes of each root move's subtree in this search, by from and to
  // square, for the clock's judgement of how settled the best move is.
  uint64_t root_move_nodes[64 * 64];
  HistoryTables history;
  // The evaluation's caches and, under Style NNUE, the network's accumulator stack, which
  // the search pushes and pops with every move it makes and unmakes on pos. Whatever else
  // an evaluation keeps per thread belongs in this record too.
  EvalState eval;
};

// How a search goes: set by the main thread before the helpers wake, and only read while
// they search.
struct SearchPlan {
  const Position* root;  // the command loop's position, which no thread changes meanwhile
  int32_t threads;  // taking part, the main thread included
  int32_t max_depth;
  int32_t line_count;
  // Root moves kept out of the whole search (searchmoves, a level's screen); every
  // thread's exclusion list begins with them.
  int32_t unlisted;
  Move unlisted_moves[MAX_MOVES];
  // The root moves the search may play; at a root the tables rank, the first keeping lines
  // take only those of them whose verdict is best_wdl.
  MoveList allowed;
  int32_t keeping;
  int32_t best_wdl;
  bool infinite;  // go infinite: only a stop ends the search, however deep it got
};


struct SharedSearch;

// The interface's part in a search, given by whoever starts it, so that the search knows
// nothing of where its input comes from. A null member does nothing: such a search reads
// no input and never waits for the interface.
struct SearchInput {
  // Reads what already waits on the input, without blocking: stop, quit and ponderhit act
  // on s, isready is answered, other lines are kept for after the search.
  void (*poll)(SharedSearch& s);
  // The search is over while the interface still ponders: blocks until ponderhit, stop
  // or quit (or the end of input).
  void (*wait_for_ponder_end)(SharedSearch& s);
  // The bestmove line has gone out.
  void (*answered)();
};

// What the threads of one search share. Whoever runs searches owns one (the command loop,
// the benchmark, the data generator) and hands it to run_search, which passes it on to
// every function of the search.
//
// The threading rule that makes this record safe without locks: every command, setoption
// included, runs on the command-loop thread, which is also the main search thread (thread
// 0). A line that arrives during a search is read by the poller on that same thread, and
// is either acted on at once (stop, quit, ponderhit, isready) or queued until the search
// has answered. So options, the plan and the budget change only between searches or on
// the main thread; helpers only read them while they search. Of the state, helpers write
// only searching and last_depth_done and read stop; everything else is the main thread's.
struct SharedSearch {
  SearchPlan plan;
  SearchState state;
  TimeBudget budget;
  // The main thread's lines of its last complete iteration. A level chooses among them,
  // and several lines are reported from them: an iteration cut short mixes new lines with
  // old ones, which may name the same move twice. Levels search on the main thread alone.
  RootLine completed_lines[MAX_LINES];
  // A root the tables hold, searched as an analysis: the tables' ranking of its moves.
  // Set before the helpers wake and only read while they search.
  TbRootRanking ranking;
  bool ranked;
  SearchInput input;
};

inline bool search_stopped(const SharedSearch& s) { return s.state.stop.load(std::memory_order_relaxed); }
