// The network's shape, which the engine and the trainer share: its sizes, its
// quantisation, the input a man on a square feeds and the output bucket a position reads.
// Both include this header, so that the two can never disagree on a rule.
#pragma once

#include "core/bits.h"
#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

constexpr int NNUE_INPUTS = 768;  // 2 colours x 6 piece types x 64 squares
// A build may set another width (QUORVIK_NNUE_HIDDEN, a multiple of 256, the widest
// kernels' step) to try a wider layer: its engine and trainer then agree on it, and its
// files name it in their header, so that a build of one width refuses another's networks.
#ifndef QUORVIK_NNUE_HIDDEN
#define QUORVIK_NNUE_HIDDEN 512
#endif
constexpr int NNUE_HIDDEN = QUORVIK_NNUE_HIDDEN;  // neurons per point of view
constexpr int NNUE_BUCKETS = 8;   // output sets by the number of men on the board

// Quantisation: the activation's 1.0 is QA in the first layer's int16 values, an output
// weight's 1.0 is QB, and the output's 1.0 is NNUE_SCALE centipawns. QA = 181 is the
// largest whose square fits int16, so the kernels square the clipped activation exactly in
// 16 bits and multiply by any int16 weight in 32; that leaves the output weights the whole
// int16 range, and QB = 1024 gives the small weights of a wide layer fine steps (with 64
// most of them would round to a few values).
constexpr int NNUE_QA = 181;
constexpr int NNUE_QB = 1024;
constexpr int NNUE_SCALE = 400;

// ---- Functions -------------------------------------------------------------

// The input of piece code on square from the perspective colour's point of view: that
// side's men first, the board turned so that it plays up, as White does.
inline int nnue_feature(int perspective, int piece, int square) {
  const int own = piece_color(piece) == perspective ? 0 : 1;
  return (own * 6 + piece_type(piece)) * 64 + (perspective == WHITE ? square : square ^ 56);
}

// The output bucket of a position with this many men (2..32): four men a bucket.
inline int nnue_bucket_of_men(int men) { return (men - 2) / 4; }
inline int nnue_bucket(const Position& pos) { return nnue_bucket_of_men(popcount(pos.occupied)); }
