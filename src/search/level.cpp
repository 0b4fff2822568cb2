// From a rating to search limits: a table of measured anchor levels, interpolated between.
#include <cmath>

#include "search/level.h"

bool limit_strength;
int32_t level_elo;

namespace {

struct LevelAnchor {
  int32_t elo;
  int32_t nodes;
  int32_t depth;
  int32_t lines;
  int32_t spread;
  int32_t blunder;
};

// Tuned in matches at 10+0.1 (bench/levels.sh) against an outside engine's levels, which
// are anchored to a public rating list, until each row from 1400 up scored about half
// against that engine at its own number. Its levels start at 1350, so 1000 and 1200 are
// set by what they score against its 1350, 350 and 150 points above them. On that scale
// the nodes are worth far less than in self-play: from 1600 to 1800, 200 points cost more
// than three times the nodes, and the whole engine is only about 300 above 1900. At
// the bottom, where a few thousand nodes still see every simple tactic, the lapses
// (moves in a thousand, see StrengthLevel) make up the rest. The spread adds the
// choice that makes the games varied; three lines are choice enough, and each more line
// thins the nodes of the others.
constexpr LevelAnchor LEVEL_ANCHORS[] = {
    {1000, 600, 5, 3, 55, 60},    {1200, 1500, 6, 3, 50, 25},   {1400, 5000, 7, 3, 45, 10},
    {1600, 10000, 10, 3, 40, 0},   {1800, 32000, 12, 3, 25, 0},  {1900, 45000, 16, 2, 10, 0},
};
constexpr int ANCHOR_COUNT = sizeof LEVEL_ANCHORS / sizeof LEVEL_ANCHORS[0];

int32_t round_between(int32_t a, int32_t b, double t) { return static_cast<int32_t>(std::lround(a + (b - a) * t)); }

}  // namespace

StrengthLevel strength_level(int32_t elo) {
  if (elo < LEVEL_ELO_MIN) elo = LEVEL_ELO_MIN;
  if (elo > LEVEL_ELO_MAX) elo = LEVEL_ELO_MAX;
  int i = 0;
  while (i + 2 < ANCHOR_COUNT && LEVEL_ANCHORS[i + 1].elo <= elo) ++i;
  const LevelAnchor& lo = LEVEL_ANCHORS[i];
  const LevelAnchor& hi = LEVEL_ANCHORS[i + 1];
  const double t = static_cast<double>(elo - lo.elo) / (hi.elo - lo.elo);
  StrengthLevel level;
  level.active = true;
  level.elo = elo;
  // Strength grows with the logarithm of the nodes, so they are interpolated geometrically.
  level.node_limit = static_cast<uint64_t>(std::llround(lo.nodes * std::pow(double(hi.nodes) / lo.nodes, t)));
  level.depth_limit = round_between(lo.depth, hi.depth, t);
  level.lines = round_between(lo.lines, hi.lines, t);
  level.spread = round_between(lo.spread, hi.spread, t);
  level.blunder = round_between(lo.blunder, hi.blunder, t);
  return level;
}

StrengthLevel level_for_search(const SearchLimits& limits) {
  if (!limit_strength || limits.infinite || limits.mate > 0) return StrengthLevel{};
  return strength_level(level_elo);
}
