#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "search/limits.h"
#include "uci/input.h"

void poll_input() {
  static char line[LONG_LINE_SIZE];
  for (;;) {
    // A full queue leaves further lines in the reader, where the loop finds them in order.
    if (pending_lines.count >= PENDING_CAPACITY) return;
    int len = take_line(line, POLL_LINE_SIZE);
    if (len < 0) {
      if (!input_fill(false)) return;
      continue;
    }
    if (len == 0) continue;
    if (std::strcmp(line, "stop") == 0) {
      search_state.stop = true;
    } else if (std::strcmp(line, "isready") == 0) {
      std::fputs("readyok\n", stdout);
      std::fflush(stdout);
    } else if (std::strcmp(line, "quit") == 0) {
      search_state.stop = true;
      pending_push("quit");
    } else {
      pending_push(line);
    }
  }
}
