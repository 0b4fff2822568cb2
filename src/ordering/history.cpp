// History, continuation history, killer and counter-move tables.
#include "ordering/history.h"

#include <cstring>

#include "search/params.h"

void history_clear(HistoryTables& h) { std::memset(&h, 0, sizeof h); }

// Halving truncates towards zero, so 5 becomes 2 and -1 becomes 0. The counter moves and both
// correction tables are left as they were.
void history_age(HistoryTables& h) {
  std::memset(h.killers, 0, sizeof(h.killers));
  HistoryValue* m = &h.main[0][0][0];
  for (size_t i = 0; i < sizeof(h.main) / sizeof(HistoryValue); ++i) m[i] = static_cast<HistoryValue>(m[i] / 2);
  HistoryValue* c = &h.continuation[0][0][0][0];
  for (size_t i = 0; i < sizeof(h.continuation) / sizeof(HistoryValue); ++i)
    c[i] = static_cast<HistoryValue>(c[i] / 2);
}

// The bonus is 288 at depth 3 and 2048 at depth 8; depth 9 would give 2592 and is capped at 2400.
// pos must be the position before m is played, since the side and the moving pieces are read from
// it.
void history_update(HistoryTables& h, const Position& pos, Move m, const Move* quiets, int count, int depth, int pp,
                    int ps) {
  // Gravity takes a table element a share bonus / HISTORY_MAX of the way to its limit: a
  // square of the depth alone moved a shallow node's elements by a thousandth, so the
  // tables learnt too slowly to order anything within one search.
  const int32_t bonus = depth * depth * 32 < HISTORY_BONUS_MAX ? depth * depth * 32 : HISTORY_BONUS_MAX;
  const int s = pos.side;
  history_gravity(h.main[s][move_from(m)][move_to(m)], bonus);
  for (int i = 0; i < count; ++i) {
    Move q = quiets[i];
    if (q != m) history_gravity(h.main[s][move_from(q)][move_to(q)], -bonus);
  }
  // NO_PIECE would index past the continuation table's 12 rows.
  if (pp == NO_PIECE) return;

  HistoryValue(*cont)[64] = h.continuation[pp][ps];
  int pc = pos.board[move_from(m)];
  if (pc != NO_PIECE) history_gravity(cont[pc][move_to(m)], bonus);
  for (int i = 0; i < count; ++i) {
    Move q = quiets[i];
    if (q == m) continue;
    pc = pos.board[move_from(q)];
    if (pc != NO_PIECE) history_gravity(cont[pc][move_to(q)], -bonus);
  }
}

void history_cutoff(HistoryTables& h, const Position& pos, Move m, int ply, const Move* quiets, int count, int depth,
                    int pp, int ps) {
  // Shifting only for a new move keeps the two slots different: killers A, B become B, A when B
  // cuts off, and stay A, B when A does.
  if (h.killers[ply][0] != m) {
    h.killers[ply][1] = h.killers[ply][0];
    h.killers[ply][0] = m;
  }
  history_update(h, pos, m, quiets, count, depth, pp, ps);
  if (pp != NO_PIECE) h.counters[pp][ps] = m;
}

// A weighted average in 256ths: from e = 0, diff = 50 and w = 16 give 50 * 64 * 16 / 256 = 200,
// about 3 centipawns. The clamp to 16384 also keeps the result within int16.
static inline void correction_step(HistoryValue& e, int diff, int32_t w) {
  int32_t v = (e * (256 - w) + diff * CORRECTION_GRAIN * w) / 256;
  if (v > CORRECTION_LIMIT) v = CORRECTION_LIMIT;
  if (v < -CORRECTION_LIMIT) v = -CORRECTION_LIMIT;
  e = static_cast<HistoryValue>(v);
}

// The weight grows with depth up to the search parameter's limit. Both tables step towards the
// same diff, and corrected_eval adds their entries.
void correction_update(HistoryTables& h, const Position& pos, int diff, int depth, int prev_piece, int prev_to) {
  const int32_t w = depth + 1 < search_params.correction_weight_limit ? depth + 1 : search_params.correction_weight_limit;
  correction_step(h.pawn_correction[pos.side][pawn_correction_slot(pos)], diff, w);
  if (prev_piece != NO_PIECE) correction_step(h.move_correction[prev_piece][prev_to], diff, w);
}
