// The win/draw/loss model: two logistic curves whose centre and width follow the material.
#include "search/wdl.h"

#include <cmath>

#include "core/types.h"

bool show_wdl;

// Fitted by training/wdl_fit.py to 38390 scored positions (46.5% drawn), mean log loss 0.6789.
const double WDL_A[4] = {372.093, -892.647, 963.977, -343.335};
const double WDL_B[4] = {181.007, -476.097, 563.187, -202.188};
//   material 14: a 208, b 96
//   material 30: a 121, b 57
//   material 46: a 99, b 57
//   material 62: a 100, b 69
//   material 78: a 80, b 68

namespace {

double polynomial(const double* c, double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

}  // namespace

WdlChances wdl_of_verdict(int32_t score) {
  if (score >= SCORE_MATE_BOUND) return {1000, 0, 0};
  if (score <= -SCORE_MATE_BOUND) return {0, 0, 1000};
  return {0, 1000, 0};
}

WdlChances wdl_of_score(int32_t score, int material) {
  if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) return wdl_of_verdict(score);
  if (material < WDL_MATERIAL_MIN) material = WDL_MATERIAL_MIN;
  if (material > WDL_MATERIAL_MAX) material = WDL_MATERIAL_MAX;
  const double x = material / WDL_MATERIAL_SCALE;
  // A centre of 0 or more keeps win and loss from summing past 1000; a width of at least 1
  // keeps the curves defined. Both hold for any sensible fit.
  const double a = std::fmax(polynomial(WDL_A, x), 0.0);
  const double b = std::fmax(polynomial(WDL_B, x), 1.0);
  const double s = score;
  int32_t win = static_cast<int32_t>(std::lround(1000.0 / (1.0 + std::exp((a - s) / b))));
  int32_t loss = static_cast<int32_t>(std::lround(1000.0 / (1.0 + std::exp((a + s) / b))));
  // Rounding both up can overshoot by one.
  if (win + loss > 1000) (win > loss ? win : loss) = 1000 - (win > loss ? loss : win);
  return {win, 1000 - win - loss, loss};
}
