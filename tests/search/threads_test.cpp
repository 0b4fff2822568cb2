// Searches on several threads inside one process: the node limit over all of them, every
// thread idle once the search has answered, and the table cleared by all of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "eval/pst.h"
#include "nnue/accumulator.h"
#include "search/level.h"
#include "search/pool.h"
#include "search/random.h"
#include "search/search_fixture.h"

namespace {

constexpr int THREADS = 4;

class Threads : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    ASSERT_TRUE(pool_resize(THREADS));
  }
  void TearDown() override {
    pool_resize(1);
    SearchTest::TearDown();
  }
};

// The limit is of all threads together: a count of the main thread's alone would run
// about four times too far. Helpers that kept searching after the bestmove would go on
// counting.
TEST_F(Threads, NodeLimitCountsEveryThreadAndNoneSearchesAfterTheAnswer) {
  Position pos = position_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  SearchLimits limits = {};
  limits.nodes = 200000;
  const std::string out = search_output(pos, limits, THREADS);
  EXPECT_NE(out.find("bestmove "), std::string::npos);
  EXPECT_GE(result().nodes, 200000u);
  // The main thread looks at the others' counts every 1024 of its own nodes; the slack
  // covers helpers running ahead of a main thread that the system held back meanwhile.
  EXPECT_LT(result().nodes, 250000u);
  for (int i = 0; i < THREADS; ++i) EXPECT_GT(pool.threads[i]->nodes.load(), 0u) << "thread " << i;
  EXPECT_EQ(pool_nodes(THREADS), result().nodes);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(pool_nodes(THREADS), result().nodes);
}

// A level's node limit is a number of one thread's nodes, and its random choice must see
// the same lines, so it plays alike whatever the Threads option says.
TEST_F(Threads, ALevelSearchesOnOneThreadWhateverTheOption) {
  limit_strength = true;
  level_elo = 1500;
  std::string played[2];
  uint64_t nodes[2];
  for (int i = 0; i < 2; ++i) {
    Position pos = position_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    tt_clear();
    pool_clear_history();
    random_seed(5);
    SearchLimits limits = {};
    limits.wtime = limits.btime = 60000;
    const std::string out = search_output(pos, limits, i == 0 ? 1 : THREADS);
    played[i] = out.substr(out.rfind("bestmove "));
    nodes[i] = result().nodes;
  }
  limit_strength = false;
  EXPECT_EQ(played[1], played[0]);
  EXPECT_EQ(nodes[1], nodes[0]);
  for (int i = 1; i < THREADS; ++i) EXPECT_EQ(pool.threads[i]->nodes.load(), 0u) << "helper " << i << " searched";
}

// Style NNUE keeps PeSTO's tables, so a cached evaluation of either style passes the
// cache's check for the other: every thread must forget its own when the style changes.
TEST_F(Threads, AStyleChangeReachesEveryThreadsEvaluations) {
  Position pos = position_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  SearchLimits limits = depth_limit(6);
  search_output(pos, limits, THREADS);
  eval_style = STYLE_NNUE;
  init_eval_tables();
  search_output(pos, limits, THREADS);
  // Each thread's cache answers for the root as the network does: a PeSTO entry left from
  // the first search would still be served.
  const int network = compute_evaluation(pos);
  for (int i = 0; i < THREADS; ++i) EXPECT_EQ(evaluate(pos, pool.threads[i]->eval), network) << "thread " << i;
  eval_style = STYLE_PESTO;
  init_eval_tables();
}

// The evaluation from scratch (the trace's, the network check's, the hand-made style's
// stand-in) runs on any thread: each call must build its hidden layer in a scratch of its
// own, or two threads overwrite each other's half-built values.
TEST_F(Threads, TwoThreadsEvaluateTheNetworkFromScratchAtOnce) {
  const char* fens[2] = {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                         "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 0 1"};
  ASSERT_TRUE(nnue_load_embedded());
  static Position pos[2];
  int alone[2];
  for (int i = 0; i < 2; ++i) {
    set_fen(pos[i], fens[i]);
    alone[i] = nnue_evaluate_full(pos[i]);
  }
  ASSERT_NE(alone[0], alone[1]);
  int wrong[2] = {0, 0};
  auto run = [&](int i) {
    for (int k = 0; k < (SANITIZED_BUILD ? 200 : 5000); ++k) wrong[i] += nnue_evaluate_full(pos[i]) != alone[i];
  };
  std::thread other(run, 1);
  run(0);
  other.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

// Every few hundred clears the slots are really zeroed, each thread its share: a share
// that missed a slot would bring back a result from 256 clears ago.
TEST_F(Threads, ClearingWithEveryThreadZeroesEverySlot) {
  tt_resize(1);
  std::memset(static_cast<void*>(tt.slots), 0xA5, tt.count * sizeof(TTSlot));
  tt.epoch = 255;
  pool_clear_table();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(tt.slots);
  size_t nonzero = 0;
  for (size_t i = 0; i < tt.count * sizeof(TTSlot); ++i) nonzero += bytes[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  EXPECT_EQ(tt.epoch, 0);
  tt_resize(16);
}

}  // namespace
