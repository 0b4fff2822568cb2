// Search benchmark, through engine binaries.
//
//   bench_search [engine] [--vs other] [--pairs N] [--depth D] [--searches N]
//                [--style S] [--vs-style S]
//
// With --vs it runs "bench D" of the two binaries alternately, N pairs (default 7, at
// least 5), and prints the median of the per-pair speed ratios: on a shared machine the
// load changes from second to second, and alternating puts both binaries under the same
// load. Without --vs it prints the bench signature and speed of the one engine, and how
// far short clock searches overrun their hard limit (--searches of them, default 300).
// The engine defaults to the quorvik binary beside this program, the depth to 13.
// --style and --vs-style set the Style of the engine and of the other before the bench
// (the other may then be the same binary: Style NNUE against Style PeSTO).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/timeman.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The engine as a child process with a pipe each way; handles on Windows, descriptors
// elsewhere.
struct Engine {
#ifdef _WIN32
  HANDLE process, to_engine, from_engine;
#else
  pid_t pid;
  int to_engine, from_engine;
#endif
  std::string buffer;
};

#ifdef _WIN32
constexpr const char* ENGINE_NAME = "quorvik.exe";

bool start_engine(Engine& e, const std::string& path, const char* arg1, const char* arg2) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return false;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return false;
  // The engine must not inherit this program's ends, or its input would never end.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string line = "\"" + path + "\"";
  for (const char* arg : {arg1, arg2})
    if (arg) line += std::string(" ") + arg;
  const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (!started) return false;
  CloseHandle(pi.hThread);
  e.process = pi.hProcess;
  e.to_engine = in_write;
  e.from_engine = out_read;
  return true;
}

bool write_all(Engine& e, const std::string& text) {
  DWORD n = 0;
  return WriteFile(e.to_engine, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
}

int read_some(Engine& e, char* buf, int size) {
  DWORD n = 0;
  return ReadFile(e.from_engine, buf, static_cast<DWORD>(size), &n, nullptr) ? static_cast<int>(n) : 0;
}

void close_input(Engine& e) { CloseHandle(e.to_engine); }

// The exit status once the engine has ended.
int wait_engine(Engine& e) {
  CloseHandle(e.from_engine);
  WaitForSingleObject(e.process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(e.process, &code);
  CloseHandle(e.process);
  return static_cast<int>(code);
}
#else
constexpr const char* ENGINE_NAME = "quorvik";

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

bool write_all(Engine& e, const std::string& text) {
  return write(e.to_engine, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int read_some(Engine& e, char* buf, int size) {
  ssize_t n = read(e.from_engine, buf, static_cast<size_t>(size));
  return n > 0 ? static_cast<int>(n) : 0;
}

void close_input(Engine& e) { close(e.to_engine); }

int wait_engine(Engine& e) {
  close(e.from_engine);
  int status = 0;
  waitpid(e.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
#endif

void send(Engine& e, const std::string& line) {
  if (!write_all(e, line + "\n")) std::perror("write");
}

// One line without its line end (LF, or CR LF from a Windows engine); false at end of output.
bool read_line(Engine& e, std::string& line) {
  for (;;) {
    size_t nl = e.buffer.find('\n');
    if (nl != std::string::npos) {
      line = e.buffer.substr(0, nl > 0 && e.buffer[nl - 1] == '\r' ? nl - 1 : nl);
      e.buffer.erase(0, nl + 1);
      return true;
    }
    char chunk[4096];
    int n = read_some(e, chunk, sizeof chunk);
    if (n <= 0) return false;
    e.buffer.append(chunk, static_cast<size_t>(n));
  }
}

void stop_engine(Engine& e) {
  send(e, "quit");
  close_input(e);
  std::string line;
  while (read_line(e, line)) {
  }
  wait_engine(e);
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct BenchRun {
  unsigned long long nodes;
  unsigned long long nps;
  long long ms;
};

// One "quorvik bench D" process, its summary lines parsed; nodes 0 when it failed. With
// a style the bench runs at the engine's prompt after setting it, and quit is sent only
// after the summary: the search's poller would read a waiting quit as a stop.
BenchRun run_bench(const std::string& path, int depth, const std::string& style = "") {
  BenchRun r = {0, 0, 0};
  Engine e;
  const std::string d = std::to_string(depth);
  if (!start_engine(e, path, style.empty() ? "bench" : nullptr, style.empty() ? d.c_str() : nullptr)) return r;
  std::string line;
  if (!style.empty()) {
    send(e, "setoption name Style value " + style);
    send(e, "bench " + d);
    while (read_line(e, line)) {
      std::sscanf(line.c_str(), "Nodes   : %llu", &r.nodes);
      std::sscanf(line.c_str(), "Time    : %lld", &r.ms);
      if (std::sscanf(line.c_str(), "NPS     : %llu", &r.nps) == 1) break;
    }
    send(e, "quit");
  }
  close_input(e);
  while (read_line(e, line)) {
    std::sscanf(line.c_str(), "Nodes   : %llu", &r.nodes);
    std::sscanf(line.c_str(), "NPS     : %llu", &r.nps);
    std::sscanf(line.c_str(), "Time    : %lld", &r.ms);
  }
  if (wait_engine(e) != 0) r.nodes = 0;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each pair runs the two binaries back to back, the first of them taking turns, so
// that neither always meets the machine in the state the other left it in.
int compare(const std::string& engine, const std::string& other, int pairs, int depth, const std::string* styles) {
  std::printf("bench %d, %d pairs run alternately: %s%s%s against %s%s%s\n", depth, pairs, engine.c_str(),
              styles[0].empty() ? "" : " Style ", styles[0].c_str(), other.c_str(), styles[1].empty() ? "" : " Style ",
              styles[1].c_str());
  std::vector<double> ratios;
  unsigned long long nodes[2] = {0, 0};
  for (int i = 0; i < pairs; ++i) {
    BenchRun r[2];
    const int first = i % 2;
    r[first] = run_bench(first == 0 ? engine : other, depth, styles[first]);
    r[1 - first] = run_bench(first == 0 ? other : engine, depth, styles[1 - first]);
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

void bench_signature(const std::string& path, int depth, const std::string& style) {
  const int runs = 3;
  unsigned long long nodes = 0, best_nps = 0;
  long long best_ms = -1;
  for (int i = 0; i < runs; ++i) {
    BenchRun r = run_bench(path, depth, style);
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
  std::string styles[2];
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--vs") && has_value) {
      other = argv[++i];
    } else if (!std::strcmp(argv[i], "--pairs") && has_value) {
      pairs = std::max(5, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--depth") && has_value) {
      depth = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--style") && has_value) {
      styles[0] = argv[++i];
    } else if (!std::strcmp(argv[i], "--vs-style") && has_value) {
      styles[1] = argv[++i];
    } else if (!std::strcmp(argv[i], "--searches") && has_value) {
      searches = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-' && engine.empty()) {
      engine = argv[i];
    } else {
      std::fprintf(stderr, "usage: %s [engine] [--vs other] [--pairs N] [--depth D] [--searches N] [--style S] [--vs-style S]\n",
                   argv[0]);
      return 2;
    }
  }
  if (engine.empty()) {
    std::string self = argv[0];
    size_t slash = self.find_last_of("/\\");
    engine = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + ENGINE_NAME;
  }
  if (!other.empty()) return compare(engine, other, pairs, depth, styles);
  bench_signature(engine, depth, styles[0]);
  clock_overrun(engine, searches);
  return 0;
}
