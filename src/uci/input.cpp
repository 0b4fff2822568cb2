#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "search/limits.h"
#include "uci/input.h"

PendingLines pending_lines;

bool pending_push(const char* line) {
  PendingLines& q = pending_lines;
  if (q.count >= PENDING_CAPACITY) return false;
  char* slot = q.lines[(q.head + q.count) % PENDING_CAPACITY];
  std::snprintf(slot, LONG_LINE_SIZE, "%s", line);
  q.count++;
  return true;
}

bool pending_pop(char* out) {
  PendingLines& q = pending_lines;
  if (q.count <= 0) return false;
  std::snprintf(out, LONG_LINE_SIZE, "%s", q.lines[q.head]);
  q.head = (q.head + 1) % PENDING_CAPACITY;
  q.count--;
  return true;
}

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
