// Transposition table: sizing, replacement, mate-distance conversion, generations, and a
// search without a table.
#include "search/tt.h"

#include <gtest/gtest.h>

#include "search/search_fixture.h"

namespace {

TEST(TTSizing, LargestPowerOfTwoThatFits) {
  const struct {
    int mib;
    uint64_t entries;
  } cases[] = {{1, 65536}, {3, 131072}, {64, 4194304}, {2048, 134217728}};
  for (const auto& c : cases) EXPECT_EQ(tt_entry_count(c.mib), c.entries) << c.mib << " MiB";
}

class TT : public testing::Test {
 protected:
  void SetUp() override {
    tt_resize(1);
    ASSERT_NE(tt.slots, nullptr);
    ASSERT_EQ(tt.count, 65536u);
    tt_clear();
  }
  void TearDown() override { tt_resize(16); }

  // Two keys that share a slot.
  static constexpr uint64_t KEY_A = 0x1234000000000005ULL;
  static constexpr uint64_t KEY_B = 0x9876000000000005ULL;
};

TEST_F(TT, ResizeAndClearEmptyTheTable) {
  tt_store(KEY_A, 10, BOUND_EXACT, 4, 77, 0);
  tt_new_search();
  tt_clear();
  TTEntry e;
  EXPECT_FALSE(tt_probe(KEY_A, 0, e));
  EXPECT_EQ(tt.generation, 0);
  tt_store(KEY_A, 10, BOUND_EXACT, 4, 77, 0);
  tt_resize(1);
  EXPECT_FALSE(tt_probe(KEY_A, 0, e));
}

// The isready pre-fault may meet a table that a search has already written (a go without
// isready after a resize): what is stored must survive it.
TEST_F(TT, PrefaultKeepsStoredResults) {
  tt_store(KEY_A, 10, BOUND_LOWER, 4, 77, 0);
  tt_prefault();
  tt_prefault();
  TTEntry e;
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));
  EXPECT_EQ(e.score, 10);
  EXPECT_EQ(e.move, 77);
  EXPECT_EQ(e.bound, BOUND_LOWER);
  EXPECT_FALSE(tt_probe(KEY_B, 0, e));
}

// Clearing must empty every slot for probes and for the replacement test alike, also
// across the wrap of the clear counter.
TEST_F(TT, ClearedSlotsStayEmptyAcrossManyClears) {
  TTEntry e;
  tt_store(KEY_A, 10, BOUND_EXACT, 9, 77, 0);
  tt_clear();
  tt_store(KEY_B, 20, BOUND_EXACT, 1, 78, 0);  // same generation 0, shallower, but the slot is empty
  ASSERT_TRUE(tt_probe(KEY_B, 0, e));
  EXPECT_EQ(e.move, 78);
  for (int i = 0; i < 300; ++i) {
    tt_clear();
    ASSERT_FALSE(tt_probe(KEY_B, 0, e)) << i;
    if (i % 7 == 0) tt_store(KEY_B, 20, BOUND_EXACT, 1, 78, 0);
  }
}

// Two threads that store into one slot at once can leave the key word of one beside the
// data word of the other. Such a slot must miss for both keys: the data would be the
// wrong position's.
TEST_F(TT, TornSlotMissesForBothWriters) {
  TTSlot& slot = tt.slots[KEY_A & (tt.count - 1)];
  tt_store(KEY_A, 10, BOUND_EXACT, 4, 77, 0);
  const uint64_t check_of_a = slot.check.load();
  tt_store(KEY_B, -20, BOUND_LOWER, 6, 99, 0);
  TTEntry e;
  ASSERT_TRUE(tt_probe(KEY_B, 0, e));
  slot.check.store(check_of_a);
  EXPECT_FALSE(tt_probe(KEY_A, 0, e));
  EXPECT_FALSE(tt_probe(KEY_B, 0, e));
}

TEST_F(TT, SamePositionIsAlwaysReplaced) {
  tt_store(KEY_A, 50, BOUND_LOWER, 12, 100, 0);
  tt_store(KEY_A, -20, BOUND_UPPER, 3, 0, 0);
  TTEntry e;
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));
  EXPECT_EQ(e.score, -20);
  EXPECT_EQ(e.depth, 3);
  EXPECT_EQ(e.bound, BOUND_UPPER);
  EXPECT_EQ(e.move, 0);  // the move is overwritten too, also by 0
}

TEST_F(TT, DeeperEntryOfThisSearchSurvivesUntilTheNext) {
  tt_store(KEY_A, 50, BOUND_EXACT, 8, 100, 0);
  tt_store(KEY_B, 60, BOUND_EXACT, 7, 200, 0);
  TTEntry e;
  EXPECT_FALSE(tt_probe(KEY_B, 0, e));
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));
  tt_store(KEY_B, 60, BOUND_EXACT, 8, 200, 0);  // not shallower: replaces
  ASSERT_TRUE(tt_probe(KEY_B, 0, e));
  tt_store(KEY_A, 50, BOUND_EXACT, 9, 100, 0);
  tt_new_search();
  tt_store(KEY_B, 60, BOUND_EXACT, 0, 200, 0);  // an older generation gives way
  EXPECT_TRUE(tt_probe(KEY_B, 0, e));
  EXPECT_FALSE(tt_probe(KEY_A, 0, e));
}

TEST_F(TT, QuiescenceDepthReplacesOnlyDepthZero) {
  tt_store(KEY_A, 5, BOUND_EXACT, 0, 0, 0);
  tt_store(KEY_B, 6, BOUND_EXACT, 0, 0, 0);
  TTEntry e;
  EXPECT_TRUE(tt_probe(KEY_B, 0, e));
  tt_store(KEY_A, 5, BOUND_EXACT, 1, 0, 0);
  tt_store(KEY_B, 6, BOUND_EXACT, 0, 0, 0);
  EXPECT_FALSE(tt_probe(KEY_B, 0, e));
}

TEST_F(TT, MateScoresAreStoredRelativeToTheNode) {
  const int mate = SCORE_MATE - 10;
  tt_store(KEY_A, mate, BOUND_EXACT, 5, 0, 4);
  TTEntry e;
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));  // ply 0 reads the score as stored
  EXPECT_EQ(e.score, SCORE_MATE - 6);
  ASSERT_TRUE(tt_probe(KEY_A, 2, e));
  EXPECT_EQ(e.score, SCORE_MATE - 8);

  tt_store(KEY_A, -mate, BOUND_EXACT, 5, 0, 4);
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));
  EXPECT_EQ(e.score, -(SCORE_MATE - 6));
  ASSERT_TRUE(tt_probe(KEY_A, 2, e));
  EXPECT_EQ(e.score, -(SCORE_MATE - 8));

  // Tablebase scores are mate-like; ordinary scores are kept as they are.
  tt_store(KEY_A, SCORE_TB_WIN, BOUND_LOWER, 5, 0, 3);
  ASSERT_TRUE(tt_probe(KEY_A, 1, e));
  EXPECT_EQ(e.score, SCORE_TB_WIN + 2);  // stored at ply 3 as +3, read at ply 1
  tt_store(KEY_A, 29999, BOUND_LOWER, 5, 0, 3);
  ASSERT_TRUE(tt_probe(KEY_A, 1, e));
  EXPECT_EQ(e.score, 29999);
}

TEST_F(TT, DepthIsClampedTo255) {
  tt_store(KEY_A, 1, BOUND_EXACT, 300, 0, 0);
  TTEntry e;
  ASSERT_TRUE(tt_probe(KEY_A, 0, e));
  EXPECT_EQ(e.depth, 255);
}

TEST_F(TT, GenerationWrapsAfter256Searches) {
  tt_store(KEY_A, 1, BOUND_EXACT, 9, 0, 0);
  for (int i = 0; i < 256; ++i) tt_new_search();
  EXPECT_EQ(tt.generation, 0);
  tt_store(KEY_B, 2, BOUND_EXACT, 1, 0, 0);  // the old entry counts as current again
  TTEntry e;
  EXPECT_TRUE(tt_probe(KEY_A, 0, e));
}

TEST(TTCut, BoundsAgainstTheWindow) {
  const struct {
    int bound, score, alpha, beta;
    bool cuts;
  } cases[] = {
      {BOUND_EXACT, 0, -10, 10, true},  {BOUND_LOWER, 10, -10, 10, true},  {BOUND_LOWER, 9, -10, 10, false},
      {BOUND_UPPER, -10, -10, 10, true}, {BOUND_UPPER, -9, -10, 10, false},
  };
  for (const auto& c : cases) {
    TTEntry e = {};
    e.bound = static_cast<uint8_t>(c.bound);
    e.score = static_cast<int16_t>(c.score);
    EXPECT_EQ(tt_cuts(e, c.alpha, c.beta), c.cuts) << c.bound << " " << c.score;
  }
}

class TTAbsent : public SearchTest {
 protected:
  void TearDown() override {
    tt_resize(16);
    SearchTest::TearDown();
  }
};

TEST_F(TTAbsent, SearchStillReportsAMove) {
  tt_release();
  EXPECT_EQ(tt.count, 0u);
  TTEntry e;
  tt_store(123, 1, BOUND_EXACT, 1, 0, 0);
  EXPECT_FALSE(tt_probe(123, 0, e));
  tt_clear();
  Position pos = position_from(START_FEN);
  const std::string out = search_output(pos, depth_limit(5));
  EXPECT_NE(out.find("info depth 5 "), std::string::npos);
  EXPECT_NE(out.find("bestmove "), std::string::npos);
  EXPECT_EQ(out.find("bestmove 0000"), std::string::npos);
}

}  // namespace
