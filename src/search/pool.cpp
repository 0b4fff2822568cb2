// The thread pool: helpers sleep on a condition variable between jobs, so that an idle
// engine costs nothing and a search starts without creating threads.
#include "search/pool.h"

#include <new>

#include "ordering/history.h"
#include "search/tt.h"

// Never destroyed: helpers still asleep when the program ends without pool_end (a test,
// an exit on end of input) would make the condition variables' destructors wait forever.
ThreadPool& pool = *new ThreadPool();

// The command loop's own record is static storage, so that the engine can always search:
// zero at start-up, and backed by memory only where it is written.
alignas(64) static SearchThread main_record;

// The job serial each helper has last taken; a helper's own entry is touched by no one
// else once it runs.
static uint64_t job_seen[THREADS_MAX];

// Records come straight from the system: zero, as a new thread's tables must be, and
// backed by memory only where the thread itself first writes.
static SearchThread* record_new(int index) {
  void* memory = table_memory_alloc(sizeof(SearchThread));
  if (!memory) return nullptr;
  SearchThread* t = new (memory) SearchThread;
  t->index = index;
  return t;
}

static void record_free(SearchThread* t) {
  t->~SearchThread();
  table_memory_free(t, sizeof(SearchThread));
}

// Share part of parts of the table's slots.
static void table_share(int part, int parts, uint64_t& first, uint64_t& last) {
  first = tt.count * static_cast<uint64_t>(part) / static_cast<uint64_t>(parts);
  last = tt.count * static_cast<uint64_t>(part + 1) / static_cast<uint64_t>(parts);
}

static void run_job(SearchThread& t, PoolJob job, int parts) {
  uint64_t first, last;
  switch (job) {
    case JOB_SEARCH:
      pool.search(*pool.shared, t);
      break;
    case JOB_CLEAR_HISTORY:
      if (t.history_written) history_clear(t.history);
      t.history_written = false;
      break;
    case JOB_ZERO_TABLE:
      table_share(t.index, parts, first, last);
      tt_zero_slots(first, last);
      break;
    case JOB_PREFAULT_TABLE:
      table_share(t.index, parts, first, last);
      tt_prefault_slots(first, last);
      break;
    case JOB_EXIT:
      break;
  }
}

static void helper_main(void* arg) {
  SearchThread& t = *static_cast<SearchThread*>(arg);
  uint64_t& seen = job_seen[t.index];
  for (;;) {
    PoolJob job;
    int parts;
    {
      std::unique_lock<std::mutex> hold(pool.lock);
      pool.wake[t.index].wait(hold, [&] {
        return pool.job_serial != seen && t.index >= pool.job_first && t.index < pool.job_end;
      });
      seen = pool.job_serial;
      job = pool.job;
      parts = pool.job_parts;
    }
    run_job(t, job, parts);
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      if (--pool.busy == 0) pool.done.notify_all();
    }
    if (job == JOB_EXIT) return;
  }
}

static void start_job(PoolJob job, int first, int end, int parts) {
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.job = job;
    pool.job_first = first;
    pool.job_end = end;
    pool.job_parts = parts;
    pool.busy = end - first;
    ++pool.job_serial;
  }
  for (int i = first; i < end; ++i) pool.wake[i].notify_one();
}

void pool_start(PoolJob job, int count) {
  if (count > 1) start_job(job, 1, count, count);
}

void pool_start_search(SharedSearch& s, void (*search)(SharedSearch& s, SearchThread& t), int count) {
  pool.search = search;
  pool.shared = &s;
  pool_start(JOB_SEARCH, count);
}

void pool_wait() {
  std::unique_lock<std::mutex> hold(pool.lock);
  pool.done.wait(hold, [] { return pool.busy == 0; });
}

void pool_init() {
  if (pool.size > 0) return;
  pool.threads[0] = &main_record;
  main_record.index = 0;
  pool.size = 1;
}

bool pool_resize(int n) {
  if (n < 1) n = 1;
  if (n > THREADS_MAX) n = THREADS_MAX;
  if (n < pool.size) {
    start_job(JOB_EXIT, n, pool.size, 1);
    pool_wait();
    for (int i = n; i < pool.size; ++i) {
      thread_join(pool.handles[i]);
      record_free(pool.threads[i]);
      pool.threads[i] = nullptr;
    }
    pool.size = n;
  }
  while (pool.size < n) {
    const int i = pool.size;
    SearchThread* t = record_new(i);
    if (!t) break;
    job_seen[i] = pool.job_serial;
    if (!thread_start(pool.handles[i], helper_main, t)) {
      record_free(t);
      break;
    }
    pool.threads[i] = t;
    pool.size = i + 1;
  }
  return pool.size == n;
}

void pool_end() {
  if (pool.size == 0) return;
  pool_resize(1);
  pool.threads[0] = nullptr;
  pool.size = 0;
}

void pool_clear_history() {
  pool_start(JOB_CLEAR_HISTORY, pool.size);
  history_clear(main_thread().history);
  if (pool.size > 1) pool_wait();
}

// The main thread takes share 0 and the helpers the others.
static void table_job(PoolJob job) {
  const int parts = pool.size;
  if (parts > 1) start_job(job, 1, parts, parts);
  run_job(main_thread(), job, parts);
  if (parts > 1) pool_wait();
}

void pool_clear_table() {
  if (tt_clear_begin()) table_job(JOB_ZERO_TABLE);
}

void pool_prefault_table() {
  if (tt_prefault_begin()) table_job(JOB_PREFAULT_TABLE);
}
