// Set-up shared by the search tests: every table a search reads, a quiet standard input
// for the poller, the main search thread's record with a frame stack, and capture of the
// search's output.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "eval/endgame.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "test_support.h"
#include "uci/input.h"
#include "uci/stdin_pipe.h"

// The poller reads standard input every 1024 nodes; an open pipe with nothing in it
// keeps whatever the test runner's input holds away from the search.
class QuietStdin {
 public:
  QuietStdin() : pipe_(stdin_pipe_open()) {}
  ~QuietStdin() { stdin_pipe_restore(pipe_); }
  // Lines the poller will find waiting, as if a GUI had sent them.
  void send(const std::string& text) { stdin_pipe_write(pipe_, text); }
  QuietStdin(const QuietStdin&) = delete;
  QuietStdin& operator=(const QuietStdin&) = delete;

 private:
  StdinPipe pipe_;
};

// A test written for particular values of the tunable numbers (a margin that a position's
// score sits between, a reduction read off the table) names them: a tuned default then
// leaves the test about its rule. The defaults come back at the end of the scope.
class PinnedParams {
 public:
  PinnedParams(std::initializer_list<std::pair<int32_t SearchParams::*, int32_t>> values) {
    SearchParams p = SEARCH_PARAM_DEFAULTS;
    for (const auto& v : values) p.*(v.first) = v.second;
    set_search_params(p);
  }
  ~PinnedParams() { set_search_params(SEARCH_PARAM_DEFAULTS); }
  PinnedParams(const PinnedParams&) = delete;
  PinnedParams& operator=(const PinnedParams&) = delete;
};

class SearchTest : public testing::Test {
 public:
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

 protected:
  void SetUp() override {
    engine_setup();
    if (!tt.slots || tt.count != tt_entry_count(16)) tt_resize(16);
    tt_clear();
    SearchThread& t = thread();
    history_clear(t.history);
    multi_pv = 1;
    std::memset(frames_, 0, sizeof(frames_));
    SharedSearch& s = shared();
    s.input = COMMAND_INPUT;
    s.state.stop = false;
    s.state.pondering = false;
    s.state.best_move = MOVE_NONE;
    s.state.nodes = 0;
    s.plan.threads = 1;
    t.nodes = 0;
    t.seldepth = 0;
    t.root_depth = 0;
    t.node_check = UINT64_MAX;
    t.next_poll = POLL_INTERVAL;
    t.root_exclusion.count = 0;
    s.budget = {};
    s.budget.start = now_ms();
    s.budget.soft_limit = s.budget.hard_limit = TIME_UNLIMITED;
  }
  void TearDown() override { multi_pv = 1; }

  // The node at ply p uses frame p + 2, as in the driver.
  SearchFrame* frame_at(int ply) { return frames_ + ROOT_FRAME + ply; }

  // The search the tests run, which reads standard input as the command loop's does.
  static SharedSearch& shared() {
    static SharedSearch s;
    return s;
  }
  // What the last search found and counted.
  static const SearchState& result() { return shared().state; }
  // The main search thread, whose tables and counters a search without helpers uses.
  static SearchThread& thread() { return main_thread(); }
  // The main thread set to search pos: the node functions work on the thread's copy.
  static SearchThread& on(const Position& pos) {
    copy_position(thread().pos, pos);
    return thread();
  }
  static uint64_t nodes() { return thread().nodes.load(); }

  // Runs a search and returns everything it printed.
  static std::string search_output(Position& pos, const SearchLimits& limits, int threads = 1) {
    testing::internal::CaptureStdout();
    run_search(shared(), pos, limits, threads);
    return testing::internal::GetCapturedStdout();
  }

  static SearchLimits depth_limit(int depth) {
    SearchLimits l = {};
    l.depth = depth;
    return l;
  }

  QuietStdin quiet_stdin_;
  SearchFrame frames_[FRAME_STACK_SIZE];
};

// The pseudo-legal move with this UCI text, or 0.
inline Move find_move(const Position& pos, const char* text) {
  Move list[MAX_MOVES];
  Move* end = generate_all_moves(pos, list);
  for (Move* p = list; p < end; ++p)
    if (std::strcmp(move_to_uci(*p), text) == 0) return *p;
  return MOVE_NONE;
}

// Plays UCI moves on pos (each must be pseudo-legal).
inline void play(Position& pos, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    Move m = find_move(pos, text);
    ASSERT_NE(m, MOVE_NONE) << text;
    make_move(pos, m);
  }
}
