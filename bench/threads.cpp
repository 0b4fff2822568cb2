// The search on many threads: its speed, its time to a depth, and the rule that picks the
// move it plays. Searches run in this process, one thread count after the other in every
// round, so that each count sees the same load; the figures are medians over the rounds.
//
//   bench_threads [--threads 1,2,4,8] [--seconds S] [--rounds R]
//       nodes per second of each thread count over the bench positions, S seconds a
//       position (default 2), and its ratio to the first count's
//   bench_threads --ttd [--threads 1,4] [--depth D] [--rounds R]
//       time for the bench positions to reach depth D (default 15) from cleared tables,
//       and its ratio to the first count's
//   bench_threads --stop [--threads 8] [--rounds R]
//       how long after a stop sent during a go infinite on that many threads the search
//       has answered, every helper included: R stops (default 5), sent 0.3 to 1.3 s in
//   bench_threads --vote FILE [--threads N] [--movetime MS] [--count C] [--check-depth D]
//       the first C positions of an EPD file searched on N threads (default 4) for MS
//       milliseconds (default 500): where the move of the deepest thread, or of the vote,
//       differs from the main thread's, both are searched on one thread to depth D
//       (default 16), and the mean difference of their scores is the figure
//
// Give the machine's cores to it (cpu-run with one core more than the most threads).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eval/endgame.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "uci/engine_setup.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tools/bench.h"
#include "uci/input.h"
#include "../tests/uci/stdin_pipe.h"

namespace {

constexpr int HASH_MIB = 256;

// The figures; standard output gets the searches' own lines and goes nowhere.
FILE* report = stdout;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<int> parse_counts(const char* text) {
  std::vector<int> counts;
  for (const char* p = text; *p;) {
    counts.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return counts;
}

void fresh_tables() {
  tt_clear();
  pool_clear_history();
}

// The searches of this program, which read standard input as the command loop's do.
SharedSearch& bench_search() {
  static SharedSearch search;
  search.input = COMMAND_INPUT;
  return search;
}

// One search from cleared tables; returns its wall time in seconds.
double timed_search(Position& pos, const SearchLimits& limits, int threads) {
  fresh_tables();
  const auto t0 = std::chrono::steady_clock::now();
  run_search(bench_search(), pos, limits, threads);
  return seconds_since(t0);
}

struct Spread {
  double median, low, high;
};

Spread spread_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// The counts take turns within a round, starting one further on each round, so that
// neither the first nor the last place is always the same count's.
template <typename Run>
void in_turn(const std::vector<int>& counts, int rounds, std::vector<std::vector<double>>& out, Run run) {
  out.assign(counts.size(), {});
  for (int r = 0; r < rounds; ++r)
    for (size_t k = 0; k < counts.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(r)) % counts.size();
      out[i].push_back(run(counts[i]));
    }
}

void print_ratios(const char* what, const std::vector<int>& counts, const std::vector<std::vector<double>>& values,
                  bool higher_is_better) {
  std::fprintf(report, "%-8s %14s %30s\n", "threads", what, "ratio to the first (min..max)");
  for (size_t i = 0; i < counts.size(); ++i) {
    std::vector<double> ratios;
    for (size_t r = 0; r < values[i].size(); ++r) ratios.push_back(values[i][r] / values[0][r]);
    const Spread v = spread_of(values[i]);
    const Spread q = spread_of(ratios);
    std::fprintf(report, "%-8d %14.0f %12.3f (%.3f..%.3f)\n", counts[i], higher_is_better ? v.median : v.median * 1000,
                 q.median, q.low, q.high);
  }
}

int run_nps(const std::vector<int>& counts, double seconds, int rounds) {
  static Position pos;
  std::vector<std::vector<double>> nps;
  in_turn(counts, rounds, nps, [&](int threads) {
    uint64_t nodes = 0;
    double elapsed = 0;
    for (const char* fen : BENCH_FENS) {
      set_fen(pos, fen);
      SearchLimits limits = {};
      limits.movetime = static_cast<int32_t>(seconds * 1000);
      elapsed += timed_search(pos, limits, threads);
      nodes += bench_search().state.nodes;
    }
    return nodes / elapsed;
  });
  std::fprintf(report, "nodes per second, %d bench positions of %.1f s each, %d rounds\n", BENCH_POSITION_COUNT,
               seconds, rounds);
  print_ratios("nodes/s", counts, nps, true);
  return 0;
}

int run_ttd(const std::vector<int>& counts, int depth, int rounds) {
  static Position pos;
  std::vector<std::vector<double>> times;
  in_turn(counts, rounds, times, [&](int threads) {
    double elapsed = 0;
    for (const char* fen : BENCH_FENS) {
      set_fen(pos, fen);
      SearchLimits limits = {};
      limits.depth = depth;
      elapsed += timed_search(pos, limits, threads);
    }
    return elapsed;
  });
  std::fprintf(report, "time to depth %d, the %d bench positions from cleared tables, %d rounds\n", depth,
               BENCH_POSITION_COUNT, rounds);
  print_ratios("ms", counts, times, false);
  return 0;
}

int run_stop(int threads, int rounds, StdinPipe& input) {
  static Position pos;
  set_fen(pos, BENCH_FENS[1]);
  std::vector<double> waits;
  for (int r = 0; r < rounds; ++r) {
    SearchLimits limits = {};
    limits.infinite = 1;
    std::chrono::steady_clock::time_point sent;
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300 + 1000 * r / rounds));
      sent = std::chrono::steady_clock::now();
      stdin_pipe_write(input, "stop\n");
    });
    fresh_tables();
    run_search(bench_search(), pos, limits, threads);
    const double waited = seconds_since(sent) * 1000;
    sender.join();
    waits.push_back(waited);
  }
  const Spread w = spread_of(waits);
  std::fprintf(report, "stop during go infinite on %d threads: answered %.2f ms after it (min %.2f, max %.2f), %d "
               "stops\n", threads, w.median, w.low, w.high, rounds);
  return 0;
}

// The score of the root move m, searched alone on one thread to depth.
int32_t score_of(Position& pos, Move m, int depth) {
  SearchLimits limits = {};
  limits.depth = depth;
  limits.searchmoves_given = 1;
  limits.searchmove_count = 1;
  limits.searchmoves[0] = m;
  timed_search(pos, limits, 1);
  return main_thread().lines[0].score;
}

// The moves that the other rules would have played, each against the main thread's.
struct RuleTally {
  const char* name;
  BestMoveRule rule;
  int differ, better, worse;
  double sum, sum_sq;
};

int run_rules(const char* file, int threads, int movetime, int count, int check_depth) {
  std::ifstream in(file);
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line) && static_cast<int>(fens.size()) < count;)
    if (!line.empty()) fens.push_back(line);
  if (fens.empty()) {
    std::fprintf(stderr, "bench_threads: no positions in %s\n", file);
    return 1;
  }
  static Position pos;
  RuleTally tallies[] = {{"deepest thread", BEST_OF_DEEPEST, 0, 0, 0, 0, 0}, {"vote", BEST_BY_VOTE, 0, 0, 0, 0, 0}};
  for (const std::string& fen : fens) {
    set_fen(pos, fen.c_str());
    SearchLimits limits = {};
    limits.movetime = movetime;
    timed_search(pos, limits, threads);
    const Move by_main = best_thread(bench_search(), BEST_OF_MAIN_THREAD).lines[0].first_move;
    Move by_rule[2];
    for (int r = 0; r < 2; ++r) by_rule[r] = best_thread(bench_search(), tallies[r].rule).lines[0].first_move;
    // The checks clear the tables, so the moves are all taken before the first.
    int32_t main_score = 0;
    bool main_checked = false;
    for (int r = 0; r < 2; ++r) {
      if (by_rule[r] == by_main || by_main == MOVE_NONE || by_rule[r] == MOVE_NONE) continue;
      if (!main_checked) main_score = score_of(pos, by_main, check_depth), main_checked = true;
      const int32_t d = score_of(pos, by_rule[r], check_depth) - main_score;
      RuleTally& t = tallies[r];
      ++t.differ;
      t.sum += d;
      t.sum_sq += double(d) * d;
      t.better += d > 0;
      t.worse += d < 0;
    }
  }
  std::fprintf(report, "best-move rules, %zu positions on %d threads at %d ms, moves checked to depth %d on one "
               "thread\n", fens.size(), threads, movetime, check_depth);
  for (const RuleTally& t : tallies) {
    std::fprintf(report, "%s: differs from the main thread in %d positions", t.name, t.differ);
    if (t.differ > 0) {
      const double mean = t.sum / t.differ;
      const double sd = t.differ > 1 ? std::sqrt((t.sum_sq - t.sum * t.sum / t.differ) / (t.differ - 1)) : 0;
      std::fprintf(report, "; minus the main thread's %+.1f cp on average (standard error %.1f), better %d, worse %d",
                   mean, sd / std::sqrt(double(t.differ)), t.better, t.worse);
    }
    std::fprintf(report, "\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  double seconds = 2;
  int rounds = 5, depth = 15, movetime = 500, count = 250, check_depth = 16;
  const char* vote_file = nullptr;
  bool ttd = false, stop = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--threads") counts = parse_counts(next), ++i;
    else if (a == "--seconds") seconds = std::atof(next), ++i;
    else if (a == "--rounds") rounds = std::atoi(next), ++i;
    else if (a == "--depth") depth = std::atoi(next), ++i;
    else if (a == "--movetime") movetime = std::atoi(next), ++i;
    else if (a == "--count") count = std::atoi(next), ++i;
    else if (a == "--check-depth") check_depth = std::atoi(next), ++i;
    else if (a == "--ttd") ttd = true;
    else if (a == "--stop") stop = true;
    else if (a == "--vote") vote_file = next, ++i;
    else {
      std::fprintf(stderr, "bench_threads: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (counts.empty()) {
    if (vote_file)
      counts = {4};
    else if (stop)
      counts = {8};
    else if (ttd)
      counts = {1, 4};
    else
      counts = {1, 2, 4, 8};
  }
  if (rounds < 1) rounds = 1;

  engine_setup();
  tt_resize(HASH_MIB);
  if (!pool_resize(*std::max_element(counts.begin(), counts.end()))) {
    std::fprintf(stderr, "bench_threads: could not start the threads\n");
    return 1;
  }
  pool_prefault_table();
  // The poller reads a pipe that nobody writes to.
  StdinPipe input = stdin_pipe_open();
  if (input.writer < 0) return 1;
  report = fdopen(stdout_to_null(), "w");
  const int status = vote_file ? run_rules(vote_file, counts[0], movetime, count, check_depth)
                     : stop    ? run_stop(counts[0], rounds, input)
                     : ttd     ? run_ttd(counts, depth, rounds)
                               : run_nps(counts, seconds, rounds);
  std::fflush(report);
  pool_end();
  return status;
}
