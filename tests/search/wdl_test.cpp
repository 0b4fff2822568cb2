// The win/draw/loss model: chances that sum to 1000, mirror with the score, grow with it,
// and are certain for mates and table wins.
#include "search/wdl.h"

#include <gtest/gtest.h>

#include "core/types.h"

namespace {

TEST(WdlModel, ChancesAreConsistentAtEveryMaterial) {
  for (int material = 0; material <= 80; material += 4) {
    SCOPED_TRACE(material);
    WdlChances previous = wdl_of_score(-2000, material);
    for (int score = -2000; score <= 2000; score += 25) {
      const WdlChances c = wdl_of_score(score, material);
      EXPECT_EQ(c.win + c.draw + c.loss, 1000) << score;
      EXPECT_GE(c.draw, 0) << score;
      EXPECT_GE(c.win, previous.win) << score;
      EXPECT_LE(c.loss, previous.loss) << score;
      const WdlChances mirrored = wdl_of_score(-score, material);
      EXPECT_EQ(c.win, mirrored.loss) << score;
      EXPECT_EQ(c.loss, mirrored.win) << score;
      previous = c;
    }
    // Even scores are mostly draws and big ones mostly decided, as in the games fitted.
    EXPECT_GT(wdl_of_score(0, material).draw, 500);
    EXPECT_GT(wdl_of_score(1500, material).win, 900);
  }
}

TEST(WdlModel, MatesAndVerdictsAreCertain) {
  const struct {
    int32_t score;
    WdlChances expect;
  } cases[] = {
      {SCORE_MATE - 5, {1000, 0, 0}},
      {5 - SCORE_MATE, {0, 0, 1000}},
      {SCORE_TB_WIN - 12, {1000, 0, 0}},
      {12 - SCORE_TB_WIN, {0, 0, 1000}},
  };
  for (const auto& c : cases) {
    const WdlChances got = wdl_of_score(c.score, 40);
    EXPECT_EQ(got.win, c.expect.win) << c.score;
    EXPECT_EQ(got.loss, c.expect.loss) << c.score;
  }
  // A table draw, cursed win or blessed loss is a draw.
  for (int32_t draw : {0, 1, -1}) EXPECT_EQ(wdl_of_verdict(draw).draw, 1000) << draw;
}

}  // namespace
