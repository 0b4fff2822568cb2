#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "tools/perft_files.h"
#include "tools/perft.h"

namespace {

std::string capture_stdout(void (*body)(Position&, int, bool (*)()), Position& pos, int depth) {
  testing::internal::CaptureStdout();
  body(pos, depth, nullptr);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Perft, SmallDepths) {
  static Position pos;
  pos = position_from(START_FEN);
  EXPECT_EQ(perft(pos, 0), 1u);
  EXPECT_EQ(perft(pos, 1), 20u);
  EXPECT_EQ(perft(pos, 2), 400u);
  EXPECT_EQ(perft(pos, 3), 8902u);
  EXPECT_EQ(pos.history_len, 0);
  pos = position_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(perft(pos, 3), 97862u);
}

TEST(Perft, DivideListsEveryLegalMoveInGenerationOrder) {
  static Position pos;
  pos = position_from(START_FEN);
  std::string out = capture_stdout(perft_divide, pos, 1);
  EXPECT_EQ(out.rfind("a2a3: 1\nb2b3: 1\n", 0), 0u) << out;
  EXPECT_NE(out.find("g1h3: 1\nTotal: 20\n"), std::string::npos) << out;
  int lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 21);

  pos = position_from(START_FEN);
  EXPECT_NE(capture_stdout(perft_divide, pos, 3).find("e2e4: 600\n"), std::string::npos);

  pos = position_from("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemated
  EXPECT_EQ(capture_stdout(perft_divide, pos, 2), "Total: 0\n");
}

// A depth beyond what the history can hold must not run past it.
TEST(Perft, HugeDepthIsCutToTheHistory) {
  static Position pos;
  pos = position_from("7k/8/8/8/8/8/8/K7 w - - 0 1");
  for (int i = 0; i < MAX_HISTORY - 3; ++i) pos.history[pos.history_len++] = pos.history[0];
  EXPECT_GT(perft(pos, 100000), 0u);
  EXPECT_EQ(pos.history_len, MAX_HISTORY - 3);
}

TEST(Perft, SuiteReportsAllSixPassed) {
  if (SANITIZED_BUILD) GTEST_SKIP() << "the full suite is too slow under the sanitizers";
  engine_setup();
  testing::internal::CaptureStdout();
  int passed = perft_suite();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(passed, 6);
  EXPECT_EQ(out.rfind("Running perft test suite (6 positions)...\n\n[PASS] startpos depth 5  got 4865609  expected 4865609\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("[PASS] pos6 depth 5  got 180719404  expected 180719404\n\n6/6 passed\n"), std::string::npos) << out;
}

// The shared positions with their exact counts, standard and Chess960, by the counting
// path and by the reference path that makes every leaf; the sanitizer build takes the
// small ones. The Chess960 file names the same rights in X-FEN and in Shredder-FEN form.
TEST(Perft, SharedPositionsMatchTheirCounts) {
  for (const char* file : {"perft-positions.epd", "perft960-positions.epd"}) {
    std::vector<PerftFileCase> cases = read_perft_file(file);
    ASSERT_GE(cases.size(), 50u) << file;
    static Position pos;
    int run = 0;
    for (const PerftFileCase& c : cases) {
      if (SANITIZED_BUILD && c.count > 300000) continue;
      engine_setup();
      ASSERT_TRUE(set_fen(pos, c.fen.c_str())) << c.fen;
      EXPECT_EQ(perft(pos, c.depth), c.count) << c.fen;
      EXPECT_EQ(perft_by_making(pos, c.depth), c.count) << c.fen;
      ++run;
    }
    EXPECT_GT(run, 5) << file;
  }
}
