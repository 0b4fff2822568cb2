// The evaluation trace text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval_fixtures.h"

namespace {

// The position is set up before the capture starts, so anything printed during table set-up stays
// out of the returned text.
std::string trace_of(const char* fen) {
  Position pos = eval_position(fen);
  testing::internal::CaptureStdout();
  eval_trace(pos, test_caches());
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(EvalTrace, StartPosition) {
  // Comparing the whole string also pins line order and column padding. Every term cancels here,
  // so the +20 is the tempo bonus alone.
  EXPECT_EQ(trace_of(START_FEN),
            "=== Evaluation Trace ===\n"
            "Phase: 24/24\n"
            "Material+PST      MG:    +0  EG:    +0\n"
            "Pawns             MG:    +0  EG:    +0\n"
            "Mobility          MG:    +0  EG:    +0\n"
            "RooksW            MG:    +0  EG:    +0\n"
            "RooksB            MG:    +0  EG:    +0\n"
            "Threats           MG:    +0  EG:    +0\n"
            "BishopPair           +0\n"
            "KingSafety        W: 0  B: 0  net: +0\n"
            "---\n"
            "Total (side-to-move): +20 cp\n");
}

TEST(EvalTrace, TermsFromWhiteTotalFromSideToMove) {
  // White is a rook up with Black to move; the black rook on f8 stands on an open file.
  std::string out = trace_of("5rk1/6pp/8/8/8/8/6PP/R4RK1 b - - 0 1");
  // Three rooks at 2 phase points each give 6.
  EXPECT_NE(out.find("Phase: 6/24\n"), std::string::npos) << out;
  // Both a1 and f1 are on open files: 2 x 47 = 94 and 2 x 26 = 52.
  EXPECT_NE(out.find("RooksW            MG:   +94  EG:   +52\n"), std::string::npos) << out;
  EXPECT_NE(out.find("RooksB            MG:   -47  EG:   -26\n"), std::string::npos) << out;
  size_t total = out.find("Total (side-to-move): -");
  ASSERT_NE(total, std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 4), " cp\n");
  Position pos = eval_position("5rk1/6pp/8/8/8/8/6PP/R4RK1 b - - 0 1");
  // std::to_string writes no plus sign, so this match relies on the total being negative, as
  // asserted above.
  EXPECT_EQ(out.substr(total), "Total (side-to-move): " + std::to_string(evaluate(pos)) + " cp\n");
}

}  // namespace
