// Search benchmark: the bench signature and speed at depth 10, and how far short clock
// searches through the engine binary overrun their hard limit.
//
//   bench_search [engine-binary] [searches]
//
// The engine defaults to the quorvik binary beside this program.
#include <sys/wait.h>
#include <unistd.h>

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

bool start_engine(Engine& e, const std::string& path, const char* arg) {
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
    execl(path.c_str(), path.c_str(), arg, static_cast<char*>(nullptr));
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

void bench_signature(const std::string& path) {
  const int runs = 3;
  unsigned long long nodes = 0, best_nps = 0;
  long long best_ms = -1;
  for (int i = 0; i < runs; ++i) {
    Engine e;
    if (!start_engine(e, path, "bench")) return;
    close(e.to_engine);
    std::string line;
    while (read_line(e, line)) {
      unsigned long long v;
      long long t;
      if (std::sscanf(line.c_str(), "Nodes   : %llu", &v) == 1) {
        if (nodes && v != nodes) std::printf("WARNING: node total changed between runs: %llu vs %llu\n", nodes, v);
        nodes = v;
      }
      if (std::sscanf(line.c_str(), "Time    : %lld", &t) == 1 && (best_ms < 0 || t < best_ms)) best_ms = t;
      if (std::sscanf(line.c_str(), "NPS     : %llu", &v) == 1 && v > best_nps) best_nps = v;
    }
    close(e.from_engine);
    waitpid(e.pid, nullptr, 0);
  }
  std::printf("bench depth 10: nodes %llu, best of %d runs %lld ms, %llu nodes per second\n", nodes, runs, best_ms,
              best_nps);
}

// Self-play with a 1-second clock on both sides, so every search gets the shortest
// budget; each move's time runs from writing go to reading bestmove.
void clock_overrun(const std::string& path, int searches) {
  SearchLimits limits = {};
  limits.wtime = limits.btime = 1000;
  TimeBudget budget;
  allocate_time(budget, limits, 0);

  Engine e;
  if (!start_engine(e, path, nullptr)) return;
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
  std::string engine;
  if (argc > 1) {
    engine = argv[1];
  } else {
    std::string self = argv[0];
    size_t slash = self.rfind('/');
    engine = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/quorvik";
  }
  const int searches = argc > 2 ? std::atoi(argv[2]) : 300;
  bench_signature(engine);
  clock_overrun(engine, searches > 0 ? searches : 300);
  return 0;
}
