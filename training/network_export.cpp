/*
 * Rounds the trained parameters to the engine's integers and tests the exported file against the
 * engine. The check parses the same bytes into the global nnue_network, replacing what it held,
 * and into a private copy, then compares the engine's value with the plain integer pass for each
 * sampled record. The float pass serves only to measure what rounding costs.
 */
#include "network_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "nnue/accumulator.h"
#include "position/position.h"

namespace {

constexpr int H = NNUE_HIDDEN;

// Rounds to nearest, halves away from zero: 0.126 at q = 100 gives 13. The clamp comes before the
// cast, which could not hold a larger value.
int16_t quantise16(float x, int q) {
  const long v = std::lround(static_cast<double>(x) * q);
  return static_cast<int16_t>(std::clamp<long>(v, -32767, 32767));
}

// The quantised forward pass written independently of the engine's kernels: exact integer
// sums, the engine's divisions.
int quantised_forward(const Network& net, const Sample& s) {
  int64_t sum = 0;
  for (int side = 0; side < 2; ++side) {
    for (int j = 0; j < H; ++j) {
      int32_t a = net.ft_bias[j];
      for (int k = 0; k < s.count; ++k) a += net.ft_weights[size_t(s.features[side][k]) * H + size_t(j)];
      const int64_t c = std::clamp<int32_t>(a, 0, NNUE_QA);
      sum += c * c * net.out_weights[s.bucket][side * H + j];
    }
  }
  // The squared activation carries NNUE_QA twice, so one division brings the sum to the bias's
  // scale, NNUE_QA * NNUE_QB. Integer division drops the remainder, so merging or reordering these
  // steps could break the exact match.
  const int64_t v = sum / NNUE_QA + net.out_bias[s.bucket];
  return static_cast<int>(v * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

}  // namespace

void quantise(const Params& p, Network& net) {
  for (size_t i = 0; i < FT_SIZE; ++i) net.ft_weights[i] = quantise16(p.ft_w[i], NNUE_QA);
  for (int j = 0; j < H; ++j) net.ft_bias[j] = quantise16(p.ft_b[size_t(j)], NNUE_QA);
  for (int b = 0; b < NNUE_BUCKETS; ++b) {
    for (int j = 0; j < 2 * H; ++j) net.out_weights[b][j] = quantise16(p.out_w[size_t(b) * 2 * H + size_t(j)], NNUE_QB);
    net.out_bias[b] = static_cast<int32_t>(std::lround(static_cast<double>(p.out_b[size_t(b)]) * NNUE_QA * NNUE_QB));
  }
}

int export_check(const std::vector<uint8_t>& file, const Params& p, const std::vector<TrainingRecord>& data,
                 const std::vector<uint32_t>& sample_ids) {
  const char* why = nnue_parse(file.data(), file.size(), nnue_network);
  // A null return means the file was accepted; a refusal returns 1, which the caller treats like a
  // mismatch.
  if (why) {
    std::fprintf(stderr, "train: the engine refuses the exported network: it %s\n", why);
    return 1;
  }
  static Network net;
  nnue_parse(file.data(), file.size(), net);
  int mismatches = 0;
  double float_error = 0;
  static Position pos;
  std::vector<float> acc(2 * H);
  Sample s;
  for (uint32_t id : sample_ids) {
    const TrainingRecord& r = data[id];
    decode(r, 1.0, s);  // the target plays no part here
    set_fen(pos, record_fen(r).c_str());
    const int engine = nnue_evaluate_full(pos);
    const int trainer = quantised_forward(net, s);
    // Every mismatch is counted, but only the first five are printed.
    if (engine != trainer && ++mismatches <= 5)
      std::fprintf(stderr, "train: %s: the engine says %d, the quantised pass %d\n", record_fen(r).c_str(), engine,
                   trainer);
    // Scaled to the integer pass's units: 0.25 * 400 = 100 against 98 adds 2.
    float_error += std::fabs(forward(p, s, acc.data()) * NNUE_SCALE - trainer);
  }
  std::fprintf(stderr, "train: export check on %zu positions: %d mismatches; quantisation moves the output %.2f cp on average\n",
               sample_ids.size(), mismatches, sample_ids.empty() ? 0.0 : float_error / static_cast<double>(sample_ids.size()));
  return mismatches;
}

