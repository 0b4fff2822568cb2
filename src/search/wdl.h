// Win, draw and loss chances of a search score, for UCI_ShowWDL: a model fitted to the
// results of Quorvik's own games (training/wdl_fit.py makes it from training/wdl_data.txt).
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

struct WdlChances {
  int32_t win, draw, loss;  // per mille from the side to move, summing to 1000
};

// The win chance of a score s is 1 / (1 + exp((a - s) / b)) and the loss chance that of -s,
// a and b polynomials in x = material / WDL_MATERIAL_SCALE (pawns 1, minor pieces 3, rooks
// 5, queens 9, both sides), with the material clamped into the range the games covered.
constexpr int WDL_MATERIAL_MIN = 10;
constexpr int WDL_MATERIAL_MAX = 78;
constexpr double WDL_MATERIAL_SCALE = 58.0;
// Coefficients of x^0 .. x^3.
extern const double WDL_A[4];
extern const double WDL_B[4];

// The UCI_ShowWDL option.
extern bool show_wdl;

// ---- Functions -------------------------------------------------------------

// A mate-like score (a mate or a table win) is certain; anything else goes through the model.
WdlChances wdl_of_score(int32_t score, int material);
// A tablebase verdict on the search's scale: win, loss, or else a draw (the fifty-move rule
// saves cursed wins and blessed losses).
WdlChances wdl_of_verdict(int32_t score);
