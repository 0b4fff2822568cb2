// Square sets that the pawn-structure and passed-pawn terms test against, built at compile time.
#pragma once

#include <cstdint>

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

struct PawnMasks {
  Bitboard file[8];
  Bitboard adjacent_files[8];
  Bitboard rank[8];
  Bitboard forward_file[2][64];    // the square's file, ahead of it
  Bitboard passed_span[2][64];     // own and adjacent files, ahead of the square
  Bitboard adjacent_ahead[2][64];  // adjacent files only, ahead of the square
  Bitboard adjacent_behind[2][64]; // adjacent files only, behind the square
  Bitboard connected[2][64];       // adjacent files, on the square's rank or the rank just behind
};

// a1 has parity 0, so the dark squares are those with file + rank even.
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
constexpr Bitboard LIGHT_SQUARES = ~DARK_SQUARES;

constexpr PawnMasks build_pawn_masks() {
  PawnMasks m{};
  for (int f = 0; f < 8; ++f) m.file[f] = FILE_A_BB << f;
  for (int r = 0; r < 8; ++r) m.rank[r] = RANK_1_BB << (8 * r);
  for (int f = 0; f < 8; ++f) {
    m.adjacent_files[f] = (f > 0 ? m.file[f - 1] : 0) | (f < 7 ? m.file[f + 1] : 0);
  }
  for (int c = 0; c < 2; ++c) {
    for (int sq = 0; sq < 64; ++sq) {
      int f = file_of(sq);
      int r = rank_of(sq);
      Bitboard ahead = 0;
      Bitboard behind = 0;
      for (int rr = 0; rr < 8; ++rr) {
        bool is_ahead = c == WHITE ? rr > r : rr < r;
        bool is_behind = c == WHITE ? rr < r : rr > r;
        if (is_ahead) ahead |= m.rank[rr];
        if (is_behind) behind |= m.rank[rr];
      }
      int behind_rank = c == WHITE ? r - 1 : r + 1;
      Bitboard near_ranks = m.rank[r] | (behind_rank >= 0 && behind_rank < 8 ? m.rank[behind_rank] : 0);
      m.forward_file[c][sq] = ahead & m.file[f];
      m.adjacent_ahead[c][sq] = ahead & m.adjacent_files[f];
      m.passed_span[c][sq] = ahead & (m.file[f] | m.adjacent_files[f]);
      m.adjacent_behind[c][sq] = behind & m.adjacent_files[f];
      m.connected[c][sq] = near_ranks & m.adjacent_files[f];
    }
  }
  return m;
}

inline constexpr PawnMasks PAWN_MASKS = build_pawn_masks();

// ---- Functions -------------------------------------------------------------

inline Bitboard pawn_attack_set(Bitboard pawns, int color) {
  return color == WHITE ? ((pawns & ~FILE_A_BB) << 7) | ((pawns & ~FILE_H_BB) << 9)
                        : ((pawns & ~FILE_A_BB) >> 9) | ((pawns & ~FILE_H_BB) >> 7);
}

// Every square from each set square toward the given colour's first rank, the squares included.
inline Bitboard fill_toward_home(Bitboard b, int color) {
  if (color == WHITE) {
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
  } else {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
  }
  return b;
}

inline int relative_rank(int sq, int color) { return color == WHITE ? rank_of(sq) : 7 - rank_of(sq); }

inline int square_distance(int a, int b) {
  int df = file_of(a) - file_of(b);
  int dr = rank_of(a) - rank_of(b);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

// The pawns of `own` that no enemy pawn ahead on their own or an adjacent file can stop:
// each enemy pawn, widened to its neighbouring files, shadows every square behind it.
inline Bitboard passed_pawns(Bitboard own, Bitboard enemy, int color) {
  const Bitboard wide = enemy | ((enemy & ~FILE_A_BB) >> 1) | ((enemy & ~FILE_H_BB) << 1);
  const Bitboard shadow = fill_toward_home(color == WHITE ? wide >> 8 : wide << 8, color);
  return own & ~shadow;
}
