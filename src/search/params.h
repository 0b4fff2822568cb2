// The search's tunable numbers: one record, read by the node procedures, and a table that
// names each field with the range a tuner may try.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

// Centipawns unless the name gives another unit. Filled once with the defaults below;
// a tuner changes them between searches, never during one.
struct SearchParams {
  // Singular test: how far below the table move's score the other moves must stay for a
  // second ply of extension, and how many such extensions one line may take, so that the
  // search cannot keep deepening one forcing line.
  int32_t double_extension_margin;
  int32_t double_extension_limit;
  // Pawn correction history: the most weight (of 256) one search result has on its entry;
  // a search of depth d weighs d + 1 up to this.
  int32_t correction_weight_limit;
};

struct SearchParamInfo {
  const char* name;
  int32_t SearchParams::*field;
  int32_t min;
  int32_t max;
};

extern SearchParams search_params;
extern const SearchParamInfo SEARCH_PARAM_TABLE[];
extern const int SEARCH_PARAM_COUNT;
