// The search's tunable numbers: one record, read by the node procedures, and a table that
// names each field with the range a tuner may try.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

// Centipawns unless the comment gives another unit. Filled with the defaults below; a
// tuner changes them between searches, never during one. The fields are all int32_t and
// in the table's order, so that a tuned table prints as the initializer of the defaults.
struct SearchParams {
  // Singular test: how far below the table move's score the other moves must stay for a
  // second ply of extension, and how many such extensions one line may take, so that the
  // search cannot keep deepening one forcing line.
  int32_t double_extension_margin;
  int32_t double_extension_limit;
  // Pawn correction history: the most weight (of 256) one search result has on its entry;
  // a search of depth d weighs d + 1 up to this.
  int32_t correction_weight_limit;
  // Reverse futility: a node whose evaluation beats beta by this per ply of depth is
  // cut, up to the depth limit (plies); an improving line needs less.
  int32_t rfp_margin;
  int32_t rfp_margin_improving;
  int32_t rfp_max_depth;
  // Razoring: below depth 3, a node this far under alpha goes straight to quiescence.
  int32_t razor_margin;
  // Null move: reduced by base + depth / divisor plies (one more when improving).
  int32_t null_move_base;
  int32_t null_move_divisor;
  // ProbCut: a capture must beat beta by this in the reduced search.
  int32_t probcut_margin;
  // Captures that lose more than this per ply of depth are pruned.
  int32_t see_prune_per_depth;
  // Futility: quiet moves are skipped once the evaluation plus this per ply stays under alpha.
  int32_t futility_margin;
  int32_t futility_margin_improving;
  // Quiescence: a capture that cannot lift the stand pat within this of alpha is skipped.
  int32_t qs_delta_margin;
  // Singular test: the other moves are searched against the table score less this per
  // ply of depth, in sixteenths of a centipawn, so that a tuner has steps finer than 1.
  int32_t singular_margin_per_depth;
  // Late-move reductions: trunc(ln d * ln m / (divisor / 100) + base / 100), both in
  // hundredths, and the history that moves a reduction by one ply.
  int32_t lmr_base;
  int32_t lmr_divisor;
  int32_t lmr_history_divisor;
  // Aspiration: the first half-width of the window around the previous score.
  int32_t aspiration_delta;
};

struct SearchParamInfo {
  const char* name;
  int32_t SearchParams::*field;
  int32_t min;
  int32_t max;
};

extern const SearchParams SEARCH_PARAM_DEFAULTS;
extern SearchParams search_params;
extern const SearchParamInfo SEARCH_PARAM_TABLE[];
extern const int SEARCH_PARAM_COUNT;

// ---- Functions -------------------------------------------------------------

// The table's entry of that name, or nullptr.
const SearchParamInfo* find_search_param(const char* name);
// Takes every number of p (each within its range: the caller checks) and rebuilds what is
// built from them, the reduction table. Between searches only.
void set_search_params(const SearchParams& p);
