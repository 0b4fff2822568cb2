// Strength levels (UCI_LimitStrength, UCI_Elo): a rating turned into a smaller search and
// a random choice among the best few root lines.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/driver.h"
#include "search/limits.h"

// ---- Data ------------------------------------------------------------------

constexpr int32_t LEVEL_ELO_MIN = 1000;
constexpr int32_t LEVEL_ELO_MAX = 1900;
constexpr int32_t LEVEL_ELO_DEFAULT = 1500;

// What a level searches and how freely it chooses. Node and depth limits, not time, so
// that a level plays alike on a fast and a slow machine.
struct StrengthLevel {
  bool active;
  int32_t elo;
  uint64_t node_limit;
  int32_t depth_limit;
  int32_t lines;  // root lines searched to choose from
  // Centipawns a line may trail the best and still be chosen about 1/e times as often;
  // the wider, the weaker.
  int32_t spread;
  // Moves in a thousand played at a glance instead of from the search: the lapse of a
  // weak player, who sees what a move takes and not what it leaves hanging.
  int32_t blunder;
};

// The options.
extern bool limit_strength;
extern int32_t level_elo;

// ---- Functions -------------------------------------------------------------

// The level of a rating (clamped into LEVEL_ELO_MIN..LEVEL_ELO_MAX), active.
StrengthLevel strength_level(int32_t elo);

// The level a search plays at: inactive with the limit off, and for an analysis (go
// infinite, go mate), which wants the engine's whole strength.
StrengthLevel level_for_search(const SearchLimits& limits);

// Safety of the root: when allowed holds a move that mates at once, only those moves stay;
// otherwise the moves that let the opponent mate at once leave, unless every move does.
// Removed moves go to the root exclusion list from index excluded on. Returns the new
// length of that list.
int level_screen_root(Position& pos, MoveList& allowed, int excluded);

// Whether this move is one of the level's lapses: true blunder times in a thousand.
bool level_lapses(const StrengthLevel& level);

// The move a glance picks among allowed (count >= 1): each move is judged by the static
// evaluation after it, with no look at the replies, and the better looking are chosen more
// often. Its glance score goes to score.
Move level_glance_move(Position& pos, const MoveList& allowed, int32_t& score);

// Index of the line to play among count lines (count >= 1): lines trailing the best by
// more are chosen less often, how much less set by the level's spread.
int level_choose_line(const RootLine* lines, int count, const StrengthLevel& level);
