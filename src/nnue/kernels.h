// The network's two inner loops, in plain C++ and in the SIMD form of the target (AVX2,
// SSE2, NEON or WebAssembly's SIMD128). Every form gives the same numbers: the first layer adds and subtracts
// int16 rows (wrapping alike in every form), the output sums exact int32 products with
// wrapping addition, whose result does not depend on the order of the terms.
#pragma once

#include <cstdint>

#include "nnue/architecture.h"

#if defined(__AVX2__)
#include <immintrin.h>
#define QUORVIK_NNUE_SIMD "AVX2"
#elif defined(__SSE2__)
#include <emmintrin.h>
#define QUORVIK_NNUE_SIMD "SSE2"
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define QUORVIK_NNUE_SIMD "NEON"
#elif defined(__wasm_simd128__)
#include "nnue/kernels_simd128.h"
#define QUORVIK_NNUE_SIMD "SIMD128"
#endif

// ---- Data ------------------------------------------------------------------

// The kernels' name in the build, for the eval trace: the SIMD form, or "plain".
#ifdef QUORVIK_NNUE_SIMD
constexpr const char* NNUE_KERNELS = QUORVIK_NNUE_SIMD;
#else
constexpr const char* NNUE_KERNELS = "plain";
#endif

// ---- Functions -------------------------------------------------------------

// out = in + the added rows - the removed rows, NNUE_HIDDEN values. out may be in. The SIMD
// forms are fast for up to two rows each way, what a move or a refresh step gives.
inline void update_rows_plain(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                              const int16_t* const* removed, int removed_count) {
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    int v = in[i];
    for (int k = 0; k < added_count; ++k) v += added[k][i];
    for (int k = 0; k < removed_count; ++k) v -= removed[k][i];
    out[i] = static_cast<int16_t>(v);
  }
}

// Sum over the neurons of clamp(a, 0, QA)^2 * w, in wrapping 32-bit arithmetic (each
// term, at most 181^2 * 32767, fits int32).
inline int32_t screlu_dot_plain(const int16_t* acc, const int16_t* w) {
  uint32_t sum = 0;
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    const int a = acc[i] < 0 ? 0 : (acc[i] > NNUE_QA ? NNUE_QA : acc[i]);
    sum += static_cast<uint32_t>(a * a * w[i]);
  }
  return static_cast<int32_t>(sum);
}

inline int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The output layer's two halves: the side to move's neurons with the first NNUE_HIDDEN
// weights, the other side's with the rest, summed as one wrapping int32.
inline int32_t screlu_dot_pair_plain(const int16_t* us, const int16_t* them, const int16_t* w) {
  return wrapping_add(screlu_dot_plain(us, w), screlu_dot_plain(them, w + NNUE_HIDDEN));
}

#ifdef QUORVIK_NNUE_SIMD

#if defined(__AVX2__)
using Vec16 = __m256i;
constexpr int VEC16_LANES = 16;
inline Vec16 v_load(const int16_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
inline void v_store(int16_t* p, Vec16 v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
inline Vec16 v_add(Vec16 a, Vec16 b) { return _mm256_add_epi16(a, b); }
inline Vec16 v_sub(Vec16 a, Vec16 b) { return _mm256_sub_epi16(a, b); }
#elif defined(__SSE2__)
using Vec16 = __m128i;
constexpr int VEC16_LANES = 8;
inline Vec16 v_load(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void v_store(int16_t* p, Vec16 v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline Vec16 v_add(Vec16 a, Vec16 b) { return _mm_add_epi16(a, b); }
inline Vec16 v_sub(Vec16 a, Vec16 b) { return _mm_sub_epi16(a, b); }
#elif defined(__wasm_simd128__)
// kernels_simd128.h has them.
#else
using Vec16 = int16x8_t;
constexpr int VEC16_LANES = 8;
inline Vec16 v_load(const int16_t* p) { return vld1q_s16(p); }
inline void v_store(int16_t* p, Vec16 v) { vst1q_s16(p, v); }
inline Vec16 v_add(Vec16 a, Vec16 b) { return vaddq_s16(a, b); }
inline Vec16 v_sub(Vec16 a, Vec16 b) { return vsubq_s16(a, b); }
#endif

static_assert(NNUE_HIDDEN % (8 * VEC16_LANES) == 0, "the kernels take eight vectors a step");

// The rows' counts fixed at compile time, so that the loops over the rows unroll and their
// pointers stay in registers instead of being read again for every step: a JIT such as
// WebAssembly's keeps little of what the C++ compiler does not hoist itself.
template <int ADDED, int REMOVED>
inline void update_rows_fixed(int16_t* out, const int16_t* in, const int16_t* const* added,
                              const int16_t* const* removed) {
  const int16_t* a[ADDED > 0 ? ADDED : 1];
  const int16_t* r[REMOVED > 0 ? REMOVED : 1];
  for (int k = 0; k < ADDED; ++k) a[k] = added[k];
  for (int k = 0; k < REMOVED; ++k) r[k] = removed[k];
  // Eight vectors a step, so that the loop runs few times, each finished before the next
  // is loaded: a JIT keeps the order it is given, and all the rows' loads first would
  // not fit in the registers. The pointers move on by the step, so that within it every
  // address is a pointer and a constant, which the loads themselves can carry.
  constexpr int STEP = 8 * VEC16_LANES;
  for (int i = 0; i < NNUE_HIDDEN; i += STEP) {
    for (int j = 0; j < STEP; j += VEC16_LANES) {
      Vec16 v = v_load(in + j);
      for (int k = 0; k < ADDED; ++k) v = v_add(v, v_load(a[k] + j));
      for (int k = 0; k < REMOVED; ++k) v = v_sub(v, v_load(r[k] + j));
      v_store(out + j, v);
    }
    in += STEP;
    out += STEP;
    for (int k = 0; k < ADDED; ++k) a[k] += STEP;
    for (int k = 0; k < REMOVED; ++k) r[k] += STEP;
  }
}

// The counts a move or a refresh gives (up to two rows each way) by added * 3 + removed.
inline void update_rows_simd(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                             const int16_t* const* removed, int removed_count) {
  // More rows than a move has: right, if slow.
  if (added_count > 2 || removed_count > 2) {
    update_rows_plain(out, in, added, added_count, removed, removed_count);
    return;
  }
  switch (added_count * 3 + removed_count) {
    case 0: update_rows_fixed<0, 0>(out, in, added, removed); break;
    case 1: update_rows_fixed<0, 1>(out, in, added, removed); break;
    case 2: update_rows_fixed<0, 2>(out, in, added, removed); break;
    case 3: update_rows_fixed<1, 0>(out, in, added, removed); break;
    case 4: update_rows_fixed<1, 1>(out, in, added, removed); break;
    case 5: update_rows_fixed<1, 2>(out, in, added, removed); break;
    case 6: update_rows_fixed<2, 0>(out, in, added, removed); break;
    case 7: update_rows_fixed<2, 1>(out, in, added, removed); break;
    default: update_rows_fixed<2, 2>(out, in, added, removed); break;
  }
}

// a * a fits int16 since a <= QA = 181; its products with the weights, summed in pairs,
// are exact in int32.
inline int32_t screlu_dot_simd(const int16_t* acc, const int16_t* w) {
#if defined(__AVX2__)
  const __m256i zero = _mm256_setzero_si256(), qa = _mm256_set1_epi16(NNUE_QA);
  __m256i sum = _mm256_setzero_si256();
  for (int i = 0; i < NNUE_HIDDEN; i += 16) {
    const __m256i a = _mm256_min_epi16(_mm256_max_epi16(v_load(acc + i), zero), qa);
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(a, a), v_load(w + i)));
  }
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
#elif defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), qa = _mm_set1_epi16(NNUE_QA);
  __m128i sum = _mm_setzero_si128();
  for (int i = 0; i < NNUE_HIDDEN; i += 8) {
    const __m128i a = _mm_min_epi16(_mm_max_epi16(v_load(acc + i), zero), qa);
    sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_mullo_epi16(a, a), v_load(w + i)));
  }
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
#elif defined(__wasm_simd128__)
  return screlu_dot_simd128(acc, w);
#else
  const int16x8_t zero = vdupq_n_s16(0), qa = vdupq_n_s16(NNUE_QA);
  int32x4_t sum = vdupq_n_s32(0);
  for (int i = 0; i < NNUE_HIDDEN; i += 8) {
    const int16x8_t a = vminq_s16(vmaxq_s16(v_load(acc + i), zero), qa);
    const int16x8_t aa = vmulq_s16(a, a);
    const int16x8_t wv = vld1q_s16(w + i);
    sum = vmlal_s16(sum, vget_low_s16(aa), vget_low_s16(wv));
    sum = vmlal_high_s16(sum, aa, wv);
  }
  return vaddvq_s32(sum);
#endif
}

inline int32_t screlu_dot_pair_simd(const int16_t* us, const int16_t* them, const int16_t* w) {
#if defined(__wasm_simd128__)
  return screlu_dot_pair_simd128(us, them, w);
#else
  return wrapping_add(screlu_dot_simd(us, w), screlu_dot_simd(them, w + NNUE_HIDDEN));
#endif
}

inline void update_rows(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                        const int16_t* const* removed, int removed_count) {
  update_rows_simd(out, in, added, added_count, removed, removed_count);
}
inline int32_t screlu_dot_pair(const int16_t* us, const int16_t* them, const int16_t* w) {
  return screlu_dot_pair_simd(us, them, w);
}

#else

inline void update_rows(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                        const int16_t* const* removed, int removed_count) {
  update_rows_plain(out, in, added, added_count, removed, removed_count);
}
inline int32_t screlu_dot_pair(const int16_t* us, const int16_t* them, const int16_t* w) {
  return screlu_dot_pair_plain(us, them, w);
}

#endif
