// The tune mode's words: each is checked before any number changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/params.h"
#include "test_support.h"
#include "uci/uci.h"

namespace {

// argv needs writable char pointers, so the words are taken by value and stay alive until the call
// returns. The loop must use references: pointers into copies would dangle.
bool apply(std::vector<std::string> words, std::string& error) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  char text[256] = "";
  const bool ok = apply_tune_args(static_cast<int>(argv.size()), argv.data(), text, sizeof text);
  error = text;
  return ok;
}

bool at_defaults() { return std::memcmp(&search_params, &SEARCH_PARAM_DEFAULTS, sizeof(SearchParams)) == 0; }

// Several rows put a valid word before the bad one, which must not take effect either. The
// fourteen-digit number must be reported as out of range, not wrapped into it.
TEST(TuneArgs, RefusedWordsNameTheFaultAndChangeNothing) {
  engine_setup();
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"rfp_margin=100", "no_such=1"}, "unknown number 'no_such'"},
      {{"rfp_margin"}, "'rfp_margin' is not NAME=VALUE"},
      {{"=5"}, "unknown number ''"},
      {{"rfp_margin=100", "razor_margin=abc"}, "razor_margin: 'abc' is not a whole number"},
      {{"rfp_margin=12.5"}, "'12.5' is not a whole number"},
      {{"rfp_margin=1e3"}, "'1e3' is not a whole number"},
      {{"rfp_margin="}, "'' is not a whole number"},
      {{"rfp_margin=100", "lmr_base=201"}, "lmr_base: 201 is out of its range 0..200"},
      {{"rfp_margin=-20"}, "-20 is out of its range 20..250"},
      {{"rfp_margin=99999999999999"}, "out of its range"},
      {{"rfp_margin=100", "rfp_margin=100"}, "rfp_margin is given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    std::string error;
    EXPECT_FALSE(apply(c.words, error));
    // A substring match, so a row may give just the part of the message that matters.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(at_defaults());
  }
}

// 20 and 0 are the lowest values allowed for their numbers, and a leading plus sign is accepted.
TEST(TuneArgs, AcceptedWordsSetTheirNumbersAtTheRangeEnds) {
  engine_setup();
  std::string error;
  ASSERT_TRUE(apply({"rfp_margin=20", "lmr_history_divisor=+32768", "lmr_base=0"}, error)) << error;
  EXPECT_EQ(search_params.rfp_margin, 20);
  EXPECT_EQ(search_params.lmr_history_divisor, 32768);
  EXPECT_EQ(reduction_table[10][10], 2);  // the table follows lmr_base
  // A number that no word names keeps its default.
  EXPECT_EQ(search_params.razor_margin, SEARCH_PARAM_DEFAULTS.razor_margin);
  // Restored through the setter, not by assignment, so that reduction_table goes back as well.
  set_search_params(SEARCH_PARAM_DEFAULTS);
}

}  // namespace
