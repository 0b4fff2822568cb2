// Staged move picker: table move, good captures, quiet moves, bad captures; or, in check,
// one scored list of every pseudo-legal move.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

enum PickerStage : int32_t {
  STAGE_TT_MOVE = 0,
  STAGE_GEN_CAPTURES = 1,
  STAGE_GOOD_CAPTURES = 2,
  STAGE_GEN_QUIETS = 3,
  STAGE_QUIETS = 4,
  STAGE_BAD_CAPTURES = 5,
  STAGE_EVASIONS = 6,
  STAGE_ALL_MOVES = 7,
  STAGE_DONE = 8,
};

struct HistoryTables;

// Lives in the node's stack frame; the search sets stage, tt_move, ply, prev_piece,
// prev_to and zeroes bad_count and bad_index. The generating stages set count and index.
struct MovePicker {
  const HistoryTables* history;  // the searching thread's, which order the quiet moves
  int32_t stage;
  Move tt_move;
  int32_t ply;
  int32_t prev_piece;  // 12 when there is no previous move
  int32_t prev_to;
  Move moves[MAX_MOVES];
  int32_t scores[MAX_MOVES];
  int32_t count;
  int32_t index;
  Move bad_captures[MAX_MOVES];
  int32_t bad_values[MAX_MOVES];  // their exchange values
  int32_t bad_count;
  int32_t bad_index;
};

// Ordering scores. The history tables stay within +-16384, so these bonuses keep the
// classes apart: killers above the counter move above other quiets, and in check the
// good captures and quiet promotions above every quiet move and the losing captures below.
constexpr int32_t SCORE_TT_DUPLICATE = -999999;
constexpr int32_t EVASION_TT_MOVE = 2000000;
constexpr int32_t EVASION_GOOD_CAPTURE = 1000000;
constexpr int32_t EVASION_BAD_CAPTURE = -500000;
constexpr int32_t EVASION_QUIET_PROMOTION = 900000;
constexpr int32_t KILLER_1_BONUS = 800000;
constexpr int32_t KILLER_2_BONUS = 700000;
constexpr int32_t COUNTER_MOVE_BONUS = 600000;

// ---- Functions -------------------------------------------------------------

// Sets a picker up for a node (the fields the search owns).
void picker_init(MovePicker& mp, const HistoryTables& history, bool in_check, Move tt_move, int ply, int prev_piece,
                 int prev_to);

// The next pseudo-legal move, or 0 once exhausted (and on every later call).
Move next_move(MovePicker& mp, const Position& pos, bool skip_quiets);

int32_t quiet_move_score(const HistoryTables& history, const Position& pos, Move m, int ply, int prev_piece,
                         int prev_to);

// Whether the move next_move returned last is known not to lose material: a good capture
// (exchange value >= 0) or, in check, a capture scored in the good class. Lets the search
// skip an exchange evaluation whose answer the picker already had.
inline bool last_move_non_losing(const MovePicker& mp) {
  if (mp.stage == STAGE_GOOD_CAPTURES) return true;
  if (mp.stage != STAGE_ALL_MOVES) return false;
  const int32_t s = mp.scores[mp.index - 1];
  return s >= EVASION_GOOD_CAPTURE && s < EVASION_TT_MOVE;
}

// The exchange value of the move next_move returned last, when the picker has it: a
// deferred losing capture or, in check, a scored losing capture. Spares the search a
// second exchange evaluation of the same move.
inline bool last_move_exchange(const MovePicker& mp, int32_t& value) {
  if (mp.stage == STAGE_BAD_CAPTURES && mp.bad_index > 0) {
    value = mp.bad_values[mp.bad_index - 1];
    return true;
  }
  if (mp.stage != STAGE_ALL_MOVES) return false;
  const int32_t s = mp.scores[mp.index - 1];
  if (s >= EVASION_BAD_CAPTURE) return false;
  value = s - EVASION_BAD_CAPTURE;
  return true;
}

// First index of the highest score in [start, end); start when the range has one entry.
// The highest value is found first, by a loop without a carried index that the compiler
// turns into vector code; then a short scan finds its first place.
inline int pick_best(const int32_t* scores, int start, int end) {
  int32_t best = scores[start];
  for (int i = start + 1; i < end; ++i) best = scores[i] > best ? scores[i] : best;
  int i = start;
  while (scores[i] != best) ++i;
  return i;
}
