// The network's vectors in WebAssembly's 128-bit SIMD, for kernels.h: the same lanes as
// SSE2's and NEON's, so the kernels there take them unchanged. Relaxed SIMD, whose results
// may differ between engines, is never used.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

#include "nnue/nnue.h"

// ---- Data ------------------------------------------------------------------

using Vec16 = v128_t;
constexpr int VEC16_LANES = 8;

// ---- Functions -------------------------------------------------------------

inline Vec16 v_load(const int16_t* p) { return wasm_v128_load(p); }
inline void v_store(int16_t* p, Vec16 v) { wasm_v128_store(p, v); }
inline Vec16 v_add(Vec16 a, Vec16 b) { return wasm_i16x8_add(a, b); }
inline Vec16 v_sub(Vec16 a, Vec16 b) { return wasm_i16x8_sub(a, b); }

inline v128_t screlu_terms_simd128(v128_t acc, v128_t w) {
  const v128_t a = wasm_i16x8_min(wasm_i16x8_max(acc, wasm_i16x8_splat(0)), wasm_i16x8_splat(NNUE_QA));
  return wasm_i32x4_dot_i16x8(wasm_i16x8_mul(a, a), w);
}

// Wrapping additions, in the order of no importance.
inline int32_t sum_lanes_simd128(v128_t sum) {
  sum = wasm_i32x4_add(sum, wasm_i32x4_shuffle(sum, sum, 2, 3, 0, 1));
  sum = wasm_i32x4_add(sum, wasm_i32x4_shuffle(sum, sum, 1, 0, 3, 2));
  return wasm_i32x4_extract_lane(sum, 0);
}

// As the SSE2 form: a * a fits int16 since a <= QA = 181, and the dot product sums the
// products with the weights in pairs, exact in int32.
inline int32_t screlu_dot_simd128(const int16_t* acc, const int16_t* w) {
  v128_t sum = wasm_i32x4_splat(0);
  for (int i = 0; i < NNUE_HIDDEN; i += 8) sum = wasm_i32x4_add(sum, screlu_terms_simd128(v_load(acc + i), v_load(w + i)));
  return sum_lanes_simd128(sum);
}

// Both halves of the output layer in one pass, with four sums in flight: V8 neither
// unrolls the loop nor breaks the chain of additions through one sum.
// The pointers move on by the step, so that the loads carry their offsets themselves.
inline int32_t screlu_dot_pair_simd128(const int16_t* us, const int16_t* them, const int16_t* w) {
  v128_t s0 = wasm_i32x4_splat(0), s1 = s0, s2 = s0, s3 = s0;
  const int16_t* w_them = w + NNUE_HIDDEN;
  for (int i = 0; i < NNUE_HIDDEN; i += 16) {
    s0 = wasm_i32x4_add(s0, screlu_terms_simd128(v_load(us), v_load(w)));
    s1 = wasm_i32x4_add(s1, screlu_terms_simd128(v_load(us + 8), v_load(w + 8)));
    s2 = wasm_i32x4_add(s2, screlu_terms_simd128(v_load(them), v_load(w_them)));
    s3 = wasm_i32x4_add(s3, screlu_terms_simd128(v_load(them + 8), v_load(w_them + 8)));
    us += 16;
    them += 16;
    w += 16;
    w_them += 16;
  }
  return sum_lanes_simd128(wasm_i32x4_add(wasm_i32x4_add(s0, s1), wasm_i32x4_add(s2, s3)));
}
