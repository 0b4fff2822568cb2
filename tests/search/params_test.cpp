// The table of the search's tunable numbers: what a tuner reads and sets through it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "search/params.h"
#include "search/search.h"
#include "test_support.h"

namespace {

// The table names every field once, in the record's order (a tuned table is printed as
// the defaults' initializer, field by field), and each default lies in its range.
TEST(SearchParams, TableNamesEveryFieldInOrderWithItsDefaultInRange) {
  ASSERT_EQ(SEARCH_PARAM_COUNT * sizeof(int32_t), sizeof(SearchParams));
  SearchParams probe{};
  std::set<std::string> names;
  for (int i = 0; i < SEARCH_PARAM_COUNT; ++i) {
    const SearchParamInfo& p = SEARCH_PARAM_TABLE[i];
    SCOPED_TRACE(p.name);
    const char* at = reinterpret_cast<const char*>(&(probe.*p.field));
    EXPECT_EQ(at - reinterpret_cast<const char*>(&probe), static_cast<std::ptrdiff_t>(i * sizeof(int32_t)));
    EXPECT_TRUE(names.insert(p.name).second) << "named twice";
    EXPECT_LE(p.min, SEARCH_PARAM_DEFAULTS.*p.field);
    EXPECT_GE(p.max, SEARCH_PARAM_DEFAULTS.*p.field);
    EXPECT_EQ(find_search_param(p.name), &p);
  }
  EXPECT_EQ(find_search_param("no_such_number"), nullptr);
}

// The reduction table is built from the numbers: setting them rebuilds it, and the
// defaults give back the table of before.
TEST(SearchParams, SettingTheReductionConstantsRebuildsTheTable) {
  engine_setup();
  ASSERT_EQ(std::memcmp(&search_params, &SEARCH_PARAM_DEFAULTS, sizeof(SearchParams)), 0);
  EXPECT_EQ(reduction_table[10][10], 3);
  SearchParams p = SEARCH_PARAM_DEFAULTS;
  p.lmr_base = 175;  // one more ply everywhere
  set_search_params(p);
  EXPECT_EQ(reduction_table[10][10], 4);
  EXPECT_EQ(reduction_table[0][10], 0);
  p.lmr_divisor = 450;  // half the logarithmic part: 5.30 / 4.5 + 1.75
  set_search_params(p);
  EXPECT_EQ(reduction_table[10][10], 2);
  set_search_params(SEARCH_PARAM_DEFAULTS);
  EXPECT_EQ(reduction_table[10][10], 3);
  EXPECT_EQ(reduction_table[127][255], 12);
}

}  // namespace
