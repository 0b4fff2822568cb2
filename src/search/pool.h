// The search threads: the command loop's own thread and the helpers, started once and
// woken for each job (a search, or a share of a pass over the big tables).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/platform.h"
#include "search/thread.h"

// ---- Data ------------------------------------------------------------------

// The Threads option's range. A GUI offers as many as the machine has; more than that
// only share the processors.
constexpr int THREADS_DEFAULT = 1;
constexpr int THREADS_MAX = 1024;
// A search takes at most this many threads per processor it may run on. More only share
// the processors, and the main thread's share of them falls until it no longer keeps the
// clock: on 3 processors 256 threads answered a 500 ms clock after 0.7 to 2.4 s, and 1024
// threads a 200 ms move time after 4 to 8 s, their first line coming only then.
constexpr int SEARCH_THREADS_PER_PROCESSOR = 4;

struct SharedSearch;

enum PoolJob : int32_t {
  JOB_SEARCH,          // run the search job on the prepared root until the main thread says stop
  JOB_CLEAR_HISTORY,   // zero the thread's own history tables
  JOB_ZERO_TABLE,      // zero the thread's share of the transposition table
  JOB_PREFAULT_TABLE,  // touch every page of the thread's share of the table
  JOB_EXIT,            // end the thread
};

struct ThreadPool {
  int32_t size;  // threads, the command loop's own (index 0) included; 0 before pool_init
  SearchThread* threads[THREADS_MAX];
  PlatformThread handles[THREADS_MAX];  // [0] unused: thread 0 is the caller's
  std::mutex lock;
  // Each helper waits on its own for a job: a job wakes only the helpers it is for, and a
  // thousand idle ones that all woke for the mutex would hold up the answer.
  std::condition_variable wake[THREADS_MAX];
  std::condition_variable done;  // the main thread waits here for the helpers to finish
  uint64_t job_serial;  // a new job each time it changes
  PoolJob job;
  int32_t job_first, job_end;  // the helpers with an index in [first, end) take part
  int32_t job_parts;  // how many shares a table job is cut into (main thread's included)
  int32_t busy;  // helpers of the job that have not yet finished it
  // JOB_SEARCH: what each helper runs, and on which search. Given by the search, so that
  // the pool knows nothing of how one goes.
  void (*search)(SharedSearch& s, SearchThread& t);
  SharedSearch* shared;
};

extern ThreadPool& pool;

// Which thread's line 0 gives bestmove when several searched: the main thread's; that of
// the thread that completed the deepest iteration (the main thread's among equals); or a
// vote, which weighs each thread's move by the depth it completed and by how far its score
// lies above the worst.
enum BestMoveRule : int32_t { BEST_OF_MAIN_THREAD, BEST_OF_DEEPEST, BEST_BY_VOTE };
constexpr BestMoveRule BEST_MOVE_RULE = BEST_OF_DEEPEST;

// ---- Functions -------------------------------------------------------------

// The main thread's record, before any helper exists. Called once at start-up.
void pool_init();

// Starts or ends helpers until n threads exist (1..THREADS_MAX). Helpers that stay keep
// their tables. False when the system would not start as many, and then the pool keeps
// those it could start.
bool pool_resize(int n);

// Ends every helper and frees its record; the pool is as before pool_init.
void pool_end();

inline SearchThread& main_thread() { return *pool.threads[0]; }

// Wakes helpers 1..count-1 to run job, without waiting for them.
void pool_start(PoolJob job, int count);
// Wakes helpers 1..count-1 to run search(s, their record), without waiting for them.
void pool_start_search(SharedSearch& s, void (*search)(SharedSearch& s, SearchThread& t), int count);
// Waits until the helpers of the last job have finished it.
void pool_wait();

// Nodes of threads 0..count-1 so far; exact once the helpers have finished.
inline uint64_t pool_nodes(int count) {
  uint64_t n = 0;
  for (int i = 0; i < count; ++i) n += pool.threads[i]->nodes.load(std::memory_order_relaxed);
  return n;
}

// Successful tablebase probes of threads 0..count-1 so far.
inline uint64_t pool_tb_hits(int count) {
  uint64_t n = 0;
  for (int i = 0; i < count; ++i) n += pool.threads[i]->tb_hits.load(std::memory_order_relaxed);
  return n;
}

// Zeroes every thread's history, killer and counter-move tables, each thread its own.
void pool_clear_history();
// tt_clear and tt_prefault with the pass over the slots shared by every thread.
void pool_clear_table();
void pool_prefault_table();

// The thread whose line 0 the search s plays by the rule, once its threads have all
// finished; the main thread when it alone searched or several lines were asked for.
const SearchThread& best_thread(const SharedSearch& s, BestMoveRule rule);
