/*
 * Computes the network's output for one position and the gradients of its squared error. A record
 * becomes feature indices seen from both sides, whose weight rows are summed into the two hidden
 * layers in acc; the backward pass runs the forward pass first and works from what it left there.
 * Gradients add to what g holds, so the caller zeroes g before each batch.
 */
#include "float_network.h"

#include <cstring>

namespace {

constexpr int H = NNUE_HIDDEN;

inline float clipped(float a) { return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }

}  // namespace

void params_zero(Params& p) {
  p.ft_w.assign(FT_SIZE, 0.0f);
  p.ft_b.assign(H, 0.0f);
  p.out_w.assign(OUT_SIZE, 0.0f);
  p.out_b.assign(NNUE_BUCKETS, 0.0f);
}

void decode(const TrainingRecord& r, double weight, Sample& s) {
  const int stm = r.side;
  s.count = 0;
  for_each_piece(r, [&](int piece, int sq) {
    s.features[0][s.count] = nnue_feature(stm, piece, sq);
    s.features[1][s.count] = nnue_feature(stm ^ 1, piece, sq);
    ++s.count;
  });
  s.bucket = nnue_bucket_of_men(s.count);
  const double score = stm == WHITE ? r.score : -r.score;
  // Black's share is the complement: a result of 2 gives 1.0 with White to move and 0.0 with
  // Black.
  const double result = stm == WHITE ? r.result / 2.0 : 1.0 - r.result / 2.0;
  s.target = static_cast<float>(weight * sigmoid(score / SIGMOID_SCALE) + (1.0 - weight) * result);
}

float forward(const Params& p, const Sample& s, float* acc) {
  for (int side = 0; side < 2; ++side) {
    float* a = acc + side * H;
    std::memcpy(a, p.ft_b.data(), sizeof(float) * H);
    for (int k = 0; k < s.count; ++k) {
      const float* row = p.ft_w.data() + size_t(s.features[side][k]) * H;
      for (int j = 0; j < H; ++j) a[j] += row[j];
    }
  }
  const float* w = p.out_w.data() + size_t(s.bucket) * 2 * H;
  float out = p.out_b[size_t(s.bucket)];
  for (int j = 0; j < 2 * H; ++j) {
    const float c = clipped(acc[j]);
    out += c * c * w[j];
  }
  return out;
}

double backward(const Params& p, const Sample& s, float* acc, float* delta, Params& g) {
  const float out = forward(p, s, acc);
  const double scale = NNUE_SCALE / SIGMOID_SCALE;
  const double pred = sigmoid(out * scale);
  const double err = pred - s.target;
  // Chain rule through square, sigmoid and scale: pred 0.75, target 0.5 and scale 1 give 2 * 0.25
  // * 0.1875 = 0.09375.
  const float d_out = static_cast<float>(2.0 * err * pred * (1.0 - pred) * scale);
  const float* w = p.out_w.data() + size_t(s.bucket) * 2 * H;
  float* gw = g.out_w.data() + size_t(s.bucket) * 2 * H;
  g.out_b[size_t(s.bucket)] += d_out;
  for (int j = 0; j < 2 * H; ++j) {
    const float a = acc[j];
    const float c = clipped(a);
    gw[j] += d_out * c * c;
    // The slope of the squared activation is 2a inside (0, 1); a clipped neuron passes nothing
    // back.
    delta[j] = (a > 0.0f && a < 1.0f) ? d_out * w[j] * 2.0f * a : 0.0f;
  }
  // Both sides share one first layer, so its gradients collect both halves of delta.
  for (int j = 0; j < H; ++j) g.ft_b[size_t(j)] += delta[j] + delta[H + j];
  for (int side = 0; side < 2; ++side) {
    const float* d = delta + side * H;
    for (int k = 0; k < s.count; ++k) {
      float* row = g.ft_w.data() + size_t(s.features[side][k]) * H;
      for (int j = 0; j < H; ++j) row[j] += d[j];
    }
  }
  return err * err;
}

