// The network in floating point, as the trainer learns it: the engine's architecture
// (src/nnue/architecture.h) with float weights, its forward pass, and the gradients of one
// sample's loss. The builds are made without floating-point contraction, so that the same
// data and seed give the same weights whatever the compiler inlines.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "nnue/architecture.h"
#include "training_data.h"

// ---- Data ------------------------------------------------------------------

// Centipawns per unit of the logistic curve that turns a score into a win probability;
// 400 is near what the engine's own results fit, and equal to NNUE_SCALE, so the network's
// raw output is the logit.
constexpr double SIGMOID_SCALE = 400.0;

constexpr size_t FT_SIZE = size_t(NNUE_INPUTS) * NNUE_HIDDEN;
constexpr size_t OUT_SIZE = size_t(NNUE_BUCKETS) * 2 * NNUE_HIDDEN;

// Parameters, their gradients and Adam's moments all have this shape.
struct Params {
  std::vector<float> ft_w, ft_b, out_w, out_b;
};

// One position as the network's inputs, with its training target.
struct Sample {
  int features[2][32];  // [side to move, other side]
  int count;
  int bucket;
  float target;
};

// ---- Functions -------------------------------------------------------------

inline double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Every parameter of p at zero, in the network's shape.
void params_zero(Params& p);

// The record as inputs, from the side to move; the target is weight times the score's win
// probability plus the rest times the game's result.
void decode(const TrainingRecord& r, double weight, Sample& s);

// The network's raw output (the logit); acc (2 * NNUE_HIDDEN floats) receives both hidden
// layers.
float forward(const Params& p, const Sample& s, float* acc);

// Adds the sample's gradients to g and returns its loss; acc and delta are scratch of
// 2 * NNUE_HIDDEN floats.
double backward(const Params& p, const Sample& s, float* acc, float* delta, Params& g);
