// Shared vocabulary of the engine: squares, colours, pieces, bitboards, moves and scores.
#pragma once

#include <cstdint>

#include "core/bits.h"

// ---- Data ------------------------------------------------------------------

using Move = uint16_t;
using Score = int32_t;  // mg + 65536 * eg, both halves signed 16-bit

enum Color : int { WHITE = 0, BLACK = 1 };

enum PieceType : int { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5 };

// Piece code = colour * 6 + type; 12 marks an empty square.
constexpr int NO_PIECE = 12;
constexpr int NO_SQUARE = 64;
constexpr const char* PIECE_LETTERS = "PNBRQKpnbrqk";

// The value is a bit pattern that the move tests rely on: 4 marks a capture, 8 a promotion, and
// for promotions the low two bits pick the piece. KIND_PROMO_CAPTURE_R is 14 = 8 + 4 + 2, so both
// tests hold and promotion_type gives 2 + 1 = ROOK.
enum MoveKind : int {
  KIND_QUIET = 0,
  KIND_DOUBLE_PUSH = 1,
  KIND_CASTLE_KING = 2,
  KIND_CASTLE_QUEEN = 3,
  KIND_CAPTURE = 4,
  KIND_EN_PASSANT = 5,
  KIND_PROMO_N = 8,
  KIND_PROMO_B = 9,
  KIND_PROMO_R = 10,
  KIND_PROMO_Q = 11,
  KIND_PROMO_CAPTURE_N = 12,
  KIND_PROMO_CAPTURE_B = 13,
  KIND_PROMO_CAPTURE_R = 14,
  KIND_PROMO_CAPTURE_Q = 15,
};

constexpr Move MOVE_NONE = 0;
constexpr Move MOVE_NULL = 65;  // b1b1: never a real move

constexpr int MAX_MOVES = 256;
constexpr int MAX_PLY = 128;
constexpr int MAX_HISTORY = 1024;

constexpr int32_t SCORE_INFINITE = 32000;
constexpr int32_t SCORE_NONE = 32001;
constexpr int32_t SCORE_MATE = 31000;
constexpr int32_t SCORE_MATE_BOUND = 30000;
// Equals SCORE_MATE - MAX_PLY - 1, so it stays below a mate at up to MAX_PLY plies, yet lies above
// SCORE_MATE_BOUND.
constexpr int32_t SCORE_TB_WIN = 30871;

constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
constexpr Bitboard RANK_1_BB = 0xFFULL;
constexpr Bitboard RANK_8_BB = RANK_1_BB << 56;

// ---- Functions -------------------------------------------------------------

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr int make_square(int file, int rank) { return rank * 8 + file; }
constexpr Bitboard square_bb(int sq) { return 1ULL << sq; }

// NO_PIECE must be ruled out first: 12 % 6 is 0, which reads as a pawn.
constexpr int piece_type(int code) { return code % 6; }
constexpr int piece_color(int code) { return code / 6; }
constexpr int make_piece(int color, int type) { return color * 6 + type; }

// b must not be empty, since __builtin_ctzll is undefined for zero. From 0b1100 it returns 2 and
// leaves 0b1000.
inline int pop_lsb(Bitboard& b) {
  int sq = __builtin_ctzll(b);
  b &= b - 1;
  return sq;
}

// Six bits each for from and to, then four for the kind: e2e4 as a double push is 12 + 28 * 64 + 1
// * 4096 = 5900.
constexpr Move encode_move(int from, int to, int kind) {
  return static_cast<Move>(from | (to << 6) | (kind << 12));
}
constexpr int move_from(Move m) { return m & 63; }
constexpr int move_to(Move m) { return (m >> 6) & 63; }
constexpr int move_kind(Move m) { return m >> 12; }
constexpr bool is_capture(Move m) { return (m >> 12) & 4; }
constexpr bool is_promotion(Move m) { return (m >> 12) & 8; }
constexpr bool is_castling(Move m) { return move_kind(m) == KIND_CASTLE_KING || move_kind(m) == KIND_CASTLE_QUEEN; }
// 1 knight, 2 bishop, 3 rook, 4 queen
constexpr int promotion_type(Move m) { return (move_kind(m) & 3) + 1; }

// Unsigned arithmetic lets negative halves wrap without signed overflow; a negative mg borrows one
// from the upper half.
constexpr Score make_score(int mg, int eg) {
  return static_cast<Score>(static_cast<uint32_t>(eg) * 65536u + static_cast<uint32_t>(mg));
}
constexpr int mg_value(Score s) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(s))); }
// Rounding by +32768 recovers the end-game half exactly when the middle-game half is negative.
constexpr int eg_value(Score s) {
  // For mg -10 and eg 20 the sum is 1310710, whose upper half alone reads 19; adding 32768 first
  // gives 20.
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(s) + 32768u) >> 16));
}
