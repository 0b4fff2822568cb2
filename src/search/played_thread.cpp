// The choice of the thread whose line a search of several threads plays.
#include <cstdint>

#include "search/driver.h"
#include "search/pool.h"
#include "search/thread.h"

const SearchThread& best_thread(const SharedSearch& s, BestMoveRule rule) {
  const int threads = s.plan.threads;
  const SearchThread& main = main_thread();
  if (rule == BEST_OF_MAIN_THREAD || threads <= 1 || s.plan.line_count != 1) return main;
  if (rule == BEST_OF_DEEPEST) {
    const SearchThread* deepest = &main;
    for (int i = 1; i < threads; ++i)
      if (pool.threads[i]->completed_depth > deepest->completed_depth) deepest = pool.threads[i];
    return *deepest;
  }
  // Each thread that finished an iteration votes for its move, with a weight that grows
  // with how much deeper it got than the shallowest voter and how far its score lies above
  // the lowest: a deeper result has seen more, and several threads that agree on a move
  // outweigh one that is a little deeper.
  int32_t shallowest = MAX_PLY, lowest = SCORE_INFINITE;
  for (int i = 0; i < threads; ++i) {
    const SearchThread& t = *pool.threads[i];
    if (t.completed_depth == 0) continue;
    if (t.completed_depth < shallowest) shallowest = t.completed_depth;
    if (t.lines[0].score < lowest) lowest = t.lines[0].score;
  }
  auto weight = [&](const SearchThread& t) {
    return int64_t(t.completed_depth - shallowest + 1) * (t.lines[0].score - lowest + 20);
  };
  const SearchThread* best = &main;
  int64_t best_votes = -1;
  for (int i = 0; i < threads; ++i) {
    const SearchThread& t = *pool.threads[i];
    if (t.completed_depth == 0) continue;
    int64_t votes = 0;
    for (int j = 0; j < threads; ++j) {
      const SearchThread& u = *pool.threads[j];
      if (u.completed_depth > 0 && u.lines[0].first_move == t.lines[0].first_move) votes += weight(u);
    }
    // The winning move's line is reported from its deepest thread, the main thread first.
    if (votes > best_votes || (votes == best_votes && t.completed_depth > best->completed_depth)) {
      best_votes = votes;
      best = &t;
    }
  }
  return *best;
}
