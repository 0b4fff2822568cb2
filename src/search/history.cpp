// History, continuation history, killer and counter-move tables.
#include "search/history.h"

#include <cstring>

// Remembers which quiet moves caused cut-offs, in global tables shared by all callers. A cut-off
// enters through history_cutoff, which stores the killer and counter move and leaves the scoring
// to history_update. Ageing halves the scores but drops the killers.
HistoryTable history_table;
ContinuationHistory continuation_history;
KillerTable killer_table;
CounterMoveTable counter_move_table;

void history_clear() {
  std::memset(history_table, 0, sizeof(history_table));
  std::memset(continuation_history, 0, sizeof(continuation_history));
  std::memset(killer_table, 0, sizeof(killer_table));
  std::memset(counter_move_table, 0, sizeof(counter_move_table));
}

void history_age() {
  std::memset(killer_table, 0, sizeof(killer_table));
  HistoryValue* h = &history_table[0][0][0];
  // Division truncates towards zero, so 5 becomes 2 and -1 becomes 0.
  for (size_t i = 0; i < sizeof(history_table) / sizeof(HistoryValue); ++i) h[i] = static_cast<HistoryValue>(h[i] / 2);
  HistoryValue* c = &continuation_history[0][0][0][0];
  for (size_t i = 0; i < sizeof(continuation_history) / sizeof(HistoryValue); ++i)
    c[i] = static_cast<HistoryValue>(c[i] / 2);
}

void history_update(const Position& pos, Move m, const Move* quiets, int count, int depth, int pp, int ps) {
  const int32_t bonus = depth * depth;
  const int s = pos.side;
  // At depth 8 the bonus is 64: an entry of 8192 becomes 8192 - 32 + 64 = 8224.
  history_gravity(history_table[s][move_from(m)][move_to(m)], bonus);
  for (int i = 0; i < count; ++i) {
    Move q = quiets[i];
    if (q != m) history_gravity(history_table[s][move_from(q)][move_to(q)], -bonus);
  }
  if (pp == NO_PIECE) return;

  HistoryValue(*cont)[64] = continuation_history[pp][ps];
  // The board must be the one before m is played, with the mover still on its from-square.
  int pc = pos.board[move_from(m)];
  if (pc != NO_PIECE) history_gravity(cont[pc][move_to(m)], bonus);
  for (int i = 0; i < count; ++i) {
    Move q = quiets[i];
    if (q == m) continue;
    pc = pos.board[move_from(q)];
    if (pc != NO_PIECE) history_gravity(cont[pc][move_to(q)], -bonus);
  }
}

void history_cutoff(const Position& pos, Move m, int ply, const Move* quiets, int count, int depth, int pp, int ps) {
  // Shifting a repeated killer would put the same move in both slots and lose the older one.
  if (killer_table[ply][0] != m) {
    killer_table[ply][1] = killer_table[ply][0];
    killer_table[ply][0] = m;
  }
  history_update(pos, m, quiets, count, depth, pp, ps);
  if (pp != NO_PIECE) counter_move_table[pp][ps] = m;
}
