// Recomputes every derived field of a position from its board, so tests can tell an
// incremental update that went wrong from one that is merely different.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "eval/pst.h"
#include "position/position.h"

inline void expect_consistent(const Position& pos) {
  uint64_t key = 0, pawn_key = 0;
  Score pst = 0;
  Bitboard by_color[2] = {0, 0}, pieces[12] = {};
  for (int sq = 0; sq < 64; ++sq) {
    int code = pos.board[sq];
    ASSERT_TRUE(code >= 0 && code <= NO_PIECE) << "square " << sq;
    if (code == NO_PIECE) continue;
    pieces[code] |= square_bb(sq);
    by_color[piece_color(code)] |= square_bb(sq);
    key ^= zobrist_piece[code][sq];
    if (piece_type(code) == PAWN) pawn_key ^= zobrist_piece[code][sq];
    pst += pst_score[code][sq];
  }
  if (pos.side == BLACK) key ^= zobrist_side;
  ASSERT_TRUE(pos.castling >= 0 && pos.castling < 16);
  key ^= zobrist_castling[pos.castling];
  ASSERT_TRUE(pos.ep_square >= 0 && pos.ep_square <= NO_SQUARE);
  if (pos.ep_square != NO_SQUARE) key ^= zobrist_ep[pos.ep_square & 7];
  for (int p = 0; p < 12; ++p) EXPECT_EQ(pos.pieces[p], pieces[p]) << "piece " << p;
  EXPECT_EQ(pos.by_color[0], by_color[0]);
  EXPECT_EQ(pos.by_color[1], by_color[1]);
  EXPECT_EQ(pos.occupied, by_color[0] | by_color[1]);
  EXPECT_EQ(pos.key, key);
  EXPECT_EQ(pos.pawn_key, pawn_key);
  EXPECT_EQ(pos.pst_total, pst);
  EXPECT_TRUE(pos.history_len >= 0 && pos.history_len <= MAX_HISTORY);
}

// Whole-record equality over the entries in use: unmake leaves the popped history entry
// behind, uncounted, so bytes past history_len are not part of the position.
inline bool same_record(const Position& a, const Position& b) {
  size_t used = offsetof(Position, history) + sizeof(UndoEntry) * static_cast<size_t>(a.history_len);
  return a.history_len == b.history_len && std::memcmp(&a, &b, used) == 0;
}
