// Shared set-up of the front-end tests: every start-up table once, output capture, and a
// field-by-field comparison of positions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "eval/endgame.h"
#include "ordering/history.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_support.h"
#include "uci/uci.h"

// The engine's own start-up order, minus what other tests already built; a small table
// keeps the tests light.
inline void init_engine_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  engine_setup();
  tt_resize(16);
  history_clear(main_thread().history);
}

// Output of one dispatched line.
inline std::string run_line(const char* line, Position& pos) {
  testing::internal::CaptureStdout();
  handle_command(line, pos);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

inline void expect_same_position(const Position& got, const Position& want) {
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(got.board[sq], want.board[sq]) << "square " << sq;
  for (int p = 0; p < 12; p++) EXPECT_EQ(got.pieces[p], want.pieces[p]) << "piece " << p;
  EXPECT_EQ(got.occupied, want.occupied);
  EXPECT_EQ(got.side, want.side);
  EXPECT_EQ(got.castling, want.castling);
  EXPECT_EQ(got.ep_square, want.ep_square);
  EXPECT_EQ(got.halfmove_clock, want.halfmove_clock);
  EXPECT_EQ(got.key, want.key);
  EXPECT_EQ(got.pawn_key, want.pawn_key);
  EXPECT_EQ(got.pst_total, want.pst_total);
}
