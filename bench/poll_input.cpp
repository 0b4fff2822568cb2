// Cost of the search's input poll when nothing is waiting (the common case, paid every
// 1024 nodes), and of the position command on a whole long game sent in one line.
#include <chrono>
#include <cstdio>
#include <string>

#include "eval/pst.h"
#include "movegen/attacks.h"
#include "platform/platform.h"
#include "uci/input.h"
#include "uci/uci.h"

#ifdef _WIN32
#include <windows.h>

using PipeWriter = HANDLE;

// An open pipe with nothing in it becomes standard input; writer is its writing end.
static bool stdin_from_pipe(PipeWriter& writer) {
  HANDLE r;
  if (!CreatePipe(&r, &writer, nullptr, 0)) return false;
  SetStdHandle(STD_INPUT_HANDLE, r);
  return true;
}

static bool pipe_write(PipeWriter w, const char* text, int n) {
  DWORD done = 0;
  return WriteFile(w, text, static_cast<DWORD>(n), &done, nullptr) && done == static_cast<DWORD>(n);
}
#else
#include <unistd.h>

using PipeWriter = int;

static bool stdin_from_pipe(PipeWriter& writer) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  dup2(fds[0], 0);
  writer = fds[1];
  return true;
}

static bool pipe_write(PipeWriter w, const char* text, int n) { return write(w, text, static_cast<size_t>(n)) == n; }
#endif

static double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int main() {
  init_attack_tables();
  init_zobrist();
  init_eval_tables();

  // An open pipe with nothing in it is what the poller sees during a quiet search.
  PipeWriter writer;
  if (!stdin_from_pipe(writer)) return 1;
  input_reset();
  const int calls = 1000000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) poll_input();
  double idle = seconds_since(t0);
  std::printf("poll_input, nothing waiting:      %8.1f ns per call\n", idle * 1e9 / calls);

  // A line still being typed stays in the buffer and is scanned on every call.
  if (!pipe_write(writer, "position startpos moves e2e4 e7e5", 33)) return 1;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) poll_input();
  double partial = seconds_since(t0);
  std::printf("poll_input, partial line waiting: %8.1f ns per call\n", partial * 1e9 / calls);

  static Position pos;
  std::string line = "position startpos moves";
  for (int i = 0; i < 375; i++) line += " g1f3 g8f6 f3g1 f6g8";
  const int repeats = 200;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; i++) cmd_position(line.c_str(), pos);
  double game = seconds_since(t0);
  std::printf("position command, 1500-ply game:  %8.3f ms per line (%zu bytes)\n", game * 1e3 / repeats, line.size());
  return 0;
}
