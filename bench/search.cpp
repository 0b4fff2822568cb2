// Search benchmark, through engine binaries.
//
//   bench_search [engine] [--vs other] [--pairs N] [--depth D] [--searches N]
//
// With --vs it runs "bench D" of the two binaries alternately, N pairs (default 7, at
// least 5), and prints the median of the per-pair speed ratios: on a shared machine the
// load changes from second to second, and alternating puts both binaries under the same
// load. Without --vs it prints the bench signature and speed of the one engine, and how
// far short clock searches overrun their hard limit (--searches of them, default 300).
// The engine defaults to the quorvik binary beside this program, the depth to 13.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/timeman.h"

namespace {

struct Engine {
  pid_t pid;
  int to_engine;
  int from_engine;
  std::string buffer;
};

bool start_engine(Engine& e, const std::string& path, const char* arg1, const char* arg2) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  e.pid = fork();
  if (e.pid < 0) return false;
  if (e.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(path.c_str(), path.c_str(), arg1, arg2, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  e.to_engine = in[1];
  e.from_engine = out[0];
  return true;
}

void send(Engine& e, const std::string& line) {
  std::string text = line + "\n";
  if (write(e.to_engine, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::perror("write");
}

// One line without its newline; false at end of output.
bool read_line(Engine& e, std::string& line) {
  for (;;) {
    size_t nl = e.buffer.find('\n');
    if (nl != std::string::npos) {
      line = e.buffer.substr(0, nl);
      e.buffer.erase(0, nl + 1);
      return true;
    }
    char chunk[4096];
    ssize_t n = read(e.from_engine, chunk, sizeof chunk);
    if (n <= 0) return false;
    e.buffer.append(chunk, static_cast<size_t>(n));
  }
}

void stop_engine(Engine& e) {
  send(e, "quit");
  close(e.to_engine);
  std::string line;
  while (read_line(e, line)) {
  }
  close(e.from_engine);
  waitpid(e.pid, nullptr, 0);
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct BenchRun {
  unsigned long long nodes;
  unsigned long long nps;
  long long ms;
};

// One "quorvik bench D" process, its summary lines parsed; nodes 0 when it failed.
BenchRun run_bench(const std::string& path, int depth) {
  BenchRun r = {0, 0, 0};
  Engine e;
  const std::string d = std::to_string(depth);
  if (!start_engine(e, path, "bench", d.c_str())) return r;
  close(e.to_engine);
  std::string line;
  while (read_line(e, line)) {
    std::sscanf(line.c_str(), "Nodes   : %llu", &r.nodes);
    std::sscanf(line.c_str(), "NPS     : %llu", &r.nps);
    std::sscanf(line.c_str(), "Time    : %lld", &r.ms);
  }
  close(e.from_engine);
  int status = 0;
  waitpid(e.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.nodes = 0;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each pair runs the two binaries back to back, the first of them taking turns, so
// that neither always meets the machine in the state the other left it in.
int compare(const std::string& engine, const std::string& other, int pairs, int depth) {
  std::printf("bench %d, %d pairs run alternately: %s against %s\n", depth, pairs, engine.c_str(), other.c_str());
  std::vector<double> ratios;
  unsigned long long nodes[2] = {0, 0};
  for (int i = 0; i < pairs; ++i) {
    BenchRun r[2];
    const int first = i % 2;
    r[first] = run_bench(first == 0 ? engine : other, depth);
    r[1 - first] = run_bench(first == 0 ? other : engine, depth);
    if (!r[0].nodes || !r[1].nodes || !r[0].nps || !r[1].nps) {
      std::printf("a bench run failed\n");
      return 1;
    }
    for (int k = 0; k < 2; ++k) {
      if (nodes[k] && nodes[k] != r[k].nodes)
        std::printf("WARNING: node total of %s changed: %llu, then %llu\n", k == 0 ? "engine" : "other", nodes[k],
                    r[k].nodes);
      nodes[k] = r[k].nodes;
    }
    const double ratio = static_cast<double>(r[0].nps) / static_cast<double>(r[1].nps);
    ratios.push_back(ratio);
    std::printf("pair %d: engine %llu nps (%lld ms), other %llu nps (%lld ms), ratio %.3f\n", i + 1, r[0].nps,
                r[0].ms, r[1].nps, r[1].ms, ratio);
  }
  std::printf("nodes: engine %llu, other %llu%s\n", nodes[0], nodes[1],
              nodes[0] == nodes[1] ? " (same search)" : " (DIFFERENT SEARCHES)");
  std::printf("median speed ratio engine / other: %.3f\n", median(ratios));
  return 0;
}

void bench_signature(const std::string& path, int depth) {
  const int runs = 3;
  unsigned long long nodes = 0, best_nps = 0;
  long long best_ms = -1;
  for (int i = 0; i < runs; ++i) {
    BenchRun r = run_bench(path, depth);
    if (nodes && r.nodes != nodes) std::printf("WARNING: node total changed between runs: %llu vs %llu\n", nodes, r.nodes);
    nodes = r.nodes;
    if (best_ms < 0 || r.ms < best_ms) best_ms = r.ms;
    best_nps = std::max(best_nps, r.nps);
  }
  std::printf("bench depth %d: nodes %llu, best of %d runs %lld ms, %llu nodes per second\n", depth, nodes, runs,
              best_ms, best_nps);
}

// Self-play with a 1-second clock on both sides, so every search gets the shortest
// budget; each move's time runs from writing go to reading bestmove.
void clock_overrun(const std::string& path, int searches) {
  SearchLimits limits = {};
  limits.wtime = limits.btime = 1000;
  TimeBudget budget;
  allocate_time(budget, limits, 0);

  Engine e;
  if (!start_engine(e, path, nullptr, nullptr)) return;
  send(e, "uci");
  send(e, "isready");
  std::string line;
  while (read_line(e, line) && line != "readyok") {
  }
  std::vector<std::string> game;
  double worst = 0, total = 0;
  int over = 0;
  for (int i = 0; i < searches; ++i) {
    std::string pos = "position startpos";
    if (!game.empty()) {
      pos += " moves";
      for (const std::string& m : game) pos += " " + m;
    }
    send(e, pos);
    const double t0 = now_seconds();
    send(e, "go wtime 1000 btime 1000");
    std::string best;
    while (read_line(e, line))
      if (line.rfind("bestmove ", 0) == 0) {
        best = line.substr(9);
        break;
      }
    const double ms = (now_seconds() - t0) * 1000.0;
    total += ms;
    if (ms > worst) worst = ms;
    if (ms > budget.hard_limit + 5) ++over;
    if (best.empty() || best == "0000" || game.size() >= 80)
      game.clear();
    else
      game.push_back(best);
  }
  stop_engine(e);
  std::printf("go wtime 1000 btime 1000, %d searches: soft %lld ms, hard %lld ms; mean %.1f ms, worst %.1f ms, "
              "worst overrun %.1f ms, %d beyond hard + 5 ms\n",
              searches, (long long)budget.soft_limit, (long long)budget.hard_limit, total / searches, worst,
              worst - budget.hard_limit, over);
}

}  // namespace

int main(int argc, char** argv) {
  std::string engine, other;
  int pairs = 7, depth = 13, searches = 300;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--vs") && has_value) {
      other = argv[++i];
    } else if (!std::strcmp(argv[i], "--pairs") && has_value) {
      pairs = std::max(5, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--depth") && has_value) {
      depth = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--searches") && has_value) {
      searches = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-' && engine.empty()) {
      engine = argv[i];
    } else {
      std::fprintf(stderr, "usage: %s [engine] [--vs other] [--pairs N] [--depth D] [--searches N]\n", argv[0]);
      return 2;
    }
  }
  if (engine.empty()) {
    std::string self = argv[0];
    size_t slash = self.rfind('/');
    engine = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/quorvik";
  }
  if (!other.empty()) return compare(engine, other, pairs, depth);
  bench_signature(engine, depth);
  clock_overrun(engine, searches);
  return 0;
}
