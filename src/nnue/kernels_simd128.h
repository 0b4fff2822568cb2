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

// As the SSE2 form: a * a fits int16 since a <= QA = 181, and the dot product sums the
// products with the weights in pairs, exact in int32.
inline int32_t screlu_dot_simd128(const int16_t* acc, const int16_t* w) {
  const v128_t zero = wasm_i16x8_splat(0), qa = wasm_i16x8_splat(NNUE_QA);
  v128_t sum = wasm_i32x4_splat(0);
  for (int i = 0; i < NNUE_HIDDEN; i += 8) {
    const v128_t a = wasm_i16x8_min(wasm_i16x8_max(v_load(acc + i), zero), qa);
    sum = wasm_i32x4_add(sum, wasm_i32x4_dot_i16x8(wasm_i16x8_mul(a, a), v_load(w + i)));
  }
  // Wrapping additions, in the order of no importance.
  const uint32_t total = static_cast<uint32_t>(wasm_i32x4_extract_lane(sum, 0)) +
                         static_cast<uint32_t>(wasm_i32x4_extract_lane(sum, 1)) +
                         static_cast<uint32_t>(wasm_i32x4_extract_lane(sum, 2)) +
                         static_cast<uint32_t>(wasm_i32x4_extract_lane(sum, 3));
  return static_cast<int32_t>(total);
}
