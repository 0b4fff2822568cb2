// The main thread's look at the clock, the input and the helpers' progress, which both
// node procedures make every POLL_INTERVAL of its nodes.
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"

// Never in the first iteration, so that every search has a depth-1 result to report.
__attribute__((noinline)) void poll_limits(SharedSearch& shared, SearchThread& t, uint64_t own) {
  t.next_poll = own + POLL_INTERVAL;
  if (t.root_depth < 2) return;
  if (budget_elapsed_ms(shared.budget) >= shared.budget.hard_limit) shared.state.stop = true;
  if (shared.state.last_depth_done.load(std::memory_order_relaxed)) shared.state.stop = true;
  if (shared.state.read_input) shared.input.poll(shared);
}
