// Defaults of the search's tunable numbers, each the value its match proved.
#include "search/params.h"

SearchParams search_params = {
    20,  // double_extension_margin
    6,   // double_extension_limit
    16,  // correction_weight_limit
};

const SearchParamInfo SEARCH_PARAM_TABLE[] = {
    {"double_extension_margin", &SearchParams::double_extension_margin, 0, 100},
    {"double_extension_limit", &SearchParams::double_extension_limit, 0, 16},
    {"correction_weight_limit", &SearchParams::correction_weight_limit, 1, 64},
};

const int SEARCH_PARAM_COUNT = static_cast<int>(sizeof(SEARCH_PARAM_TABLE) / sizeof(SEARCH_PARAM_TABLE[0]));
