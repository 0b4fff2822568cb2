// quorvik tune: other search numbers for one run, the UCI protocol unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"
#include "search/params.h"

namespace {

// The node count of a bench typed at the prompt of an engine started with args.
class TuneProtocol : public Protocol {
 protected:
  std::string bench_nodes(const std::vector<std::string>& args) {
    start(args);
    send(SANITIZED_BUILD ? "bench 4" : "bench 6");
    send("quit");
    const std::string nodes = until("Nodes ").back();
    expect_clean_exit();
    engine_stop(engine_);
    return nodes;
  }
};

// Defaults given explicitly search as the plain engine; one number moved changes the
// search; the engine speaks UCI as usual after the words.
TEST_F(TuneProtocol, SetNumbersReachTheSearch) {
  const std::string plain = bench_nodes({});
  EXPECT_EQ(bench_nodes({"tune", "rfp_margin=123", "lmr_divisor=226"}), plain);
  EXPECT_NE(bench_nodes({"tune", "lmr_divisor=300"}), plain);
  EXPECT_NE(bench_nodes({"tune", "rfp_margin=150", "aspiration_delta=10"}), plain);
  start({"tune", "rfp_margin=150"});
  send("uci");
  until("uciok");
  send("quit");
  expect_clean_exit();
}

// A refused word ends the run with 2 before the engine reads or prints anything.
TEST_F(TuneProtocol, RefusedWordsExitWithTwoBeforeAnythingRuns) {
  const std::vector<std::string> cases[] = {
      {"tune", "no_such=1"}, {"tune", "rfp_margin=abc"}, {"tune", "rfp_margin=1"}, {"tune", "--list", "lmr_base=1"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1]);
    start(args);
    send("uci");
    std::string line;
    EXPECT_FALSE(engine_read_line(engine_, line)) << line;
    EXPECT_EQ(engine_wait_exit(engine_), 2);
    engine_stop(engine_);
  }
}

// The list gives every number of the table, with its default and range, and exits.
TEST_F(TuneProtocol, ListNamesEveryNumber) {
  start({"tune", "--list"});
  EXPECT_EQ(next_line(), "name default min max");
  for (int i = 0; i < SEARCH_PARAM_COUNT; ++i) {
    const SearchParamInfo& p = SEARCH_PARAM_TABLE[i];
    EXPECT_EQ(next_line(), std::string(p.name) + " " + std::to_string(SEARCH_PARAM_DEFAULTS.*p.field) + " " +
                               std::to_string(p.min) + " " + std::to_string(p.max));
  }
  std::string line;
  EXPECT_FALSE(engine_read_line(engine_, line)) << line;
  expect_clean_exit();
}

}  // namespace
