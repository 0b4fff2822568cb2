#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "search/limits.h"
#include "search/search.h"
#include "uci/input.h"

void poll_input() {
  static char line[LONG_LINE_SIZE];
  for (;;) {
    // A full queue leaves further lines in the reader, where the loop finds them in order.
    if (pending_lines.count >= PENDING_CAPACITY) return;
    int len = take_line(line, POLL_LINE_SIZE);
    if (len < 0) {
      if (input_fill(false)) continue;
      // Once input has ended no stop can ever arrive: a search that only a stop ends
      // would run on long after its interface is gone, so it ends here instead.
      if (input_buffer.at_end && input_buffer.begin == input_buffer.end && time_budget.until_stopped)
        search_state.stop = true;
      return;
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
