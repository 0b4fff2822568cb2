// Defaults of the search's tunable numbers and the ranges a tuner may try: wide enough to
// find a better value, narrow enough that every value in them still searches soundly. The
// defaults were tuned all together (bench/spsa.py, 150 iterations of 20 games at 3+0.03):
// numbers set one at a time, each when its own change was proved, interact, and a joint
// step found what no single one did. The set was proved in matches against the old one.
#include "search/params.h"

#include <cstring>

#include "search/search.h"

// constexpr, so that the record below is filled before any code runs.
constexpr SearchParams SEARCH_PARAM_DEFAULTS = {
    12,    // double_extension_margin
    4,     // double_extension_limit
    16,    // correction_weight_limit
    123,   // rfp_margin
    42,    // rfp_margin_improving
    9,     // rfp_max_depth
    224,   // razor_margin
    3,     // null_move_base
    4,     // null_move_divisor
    254,   // probcut_margin
    38,    // see_prune_per_depth
    118,   // futility_margin
    167,   // futility_margin_improving
    342,   // qs_delta_margin
    33,    // singular_margin_per_depth
    105,   // lmr_base
    226,   // lmr_divisor
    3072,  // lmr_history_divisor
    22,    // aspiration_delta
};

SearchParams search_params = SEARCH_PARAM_DEFAULTS;

const SearchParamInfo SEARCH_PARAM_TABLE[] = {
    {"double_extension_margin", &SearchParams::double_extension_margin, 0, 100},
    {"double_extension_limit", &SearchParams::double_extension_limit, 0, 16},
    {"correction_weight_limit", &SearchParams::correction_weight_limit, 1, 64},
    {"rfp_margin", &SearchParams::rfp_margin, 20, 250},
    {"rfp_margin_improving", &SearchParams::rfp_margin_improving, 20, 250},
    {"rfp_max_depth", &SearchParams::rfp_max_depth, 2, 16},
    {"razor_margin", &SearchParams::razor_margin, 50, 800},
    // A reduction of at least one ply, and a divisor that is never zero.
    {"null_move_base", &SearchParams::null_move_base, 1, 6},
    {"null_move_divisor", &SearchParams::null_move_divisor, 1, 12},
    {"probcut_margin", &SearchParams::probcut_margin, 50, 500},
    {"see_prune_per_depth", &SearchParams::see_prune_per_depth, 10, 200},
    {"futility_margin", &SearchParams::futility_margin, 30, 400},
    {"futility_margin_improving", &SearchParams::futility_margin_improving, 30, 400},
    {"qs_delta_margin", &SearchParams::qs_delta_margin, 0, 600},
    {"singular_margin_per_depth", &SearchParams::singular_margin_per_depth, 8, 128},
    {"lmr_base", &SearchParams::lmr_base, 0, 200},
    {"lmr_divisor", &SearchParams::lmr_divisor, 100, 500},
    {"lmr_history_divisor", &SearchParams::lmr_history_divisor, 2048, 32768},
    // The window doubles on each failure: even the smallest opens fully in a few steps.
    {"aspiration_delta", &SearchParams::aspiration_delta, 5, 200},
};

const int SEARCH_PARAM_COUNT = static_cast<int>(sizeof(SEARCH_PARAM_TABLE) / sizeof(SEARCH_PARAM_TABLE[0]));

const SearchParamInfo* find_search_param(const char* name) {
  for (int i = 0; i < SEARCH_PARAM_COUNT; ++i)
    if (std::strcmp(SEARCH_PARAM_TABLE[i].name, name) == 0) return &SEARCH_PARAM_TABLE[i];
  return nullptr;
}

void set_search_params(const SearchParams& p) {
  search_params = p;
  init_reduction_table();
}
