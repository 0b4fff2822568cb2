// Cost of the search's input poll when nothing is waiting (the common case, paid every
// 1024 nodes), and of the position command on a whole long game sent in one line.
#include <chrono>
#include <cstdio>
#include <string>

#include "eval/pst.h"
#include "movegen/attacks.h"
#include "platform/platform.h"
#include "search/thread.h"
#include "uci/engine_setup.h"
#include "uci/input.h"
#include "uci/uci.h"
#include "../tests/uci/stdin_pipe.h"

static double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int main() {
  engine_setup();

  // An open pipe with nothing in it is what the poller sees during a quiet search.
  StdinPipe input = stdin_pipe_open();
  if (input.writer < 0) return 1;
  static SharedSearch search;
  const int calls = 1000000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) poll_input(search);
  double idle = seconds_since(t0);
  std::printf("poll_input, nothing waiting:      %8.1f ns per call\n", idle * 1e9 / calls);

  // A line still being typed stays in the buffer and is scanned on every call.
  stdin_pipe_write(input, "position startpos moves e2e4 e7e5");
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) poll_input(search);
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
