#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/timeman.h"
#include "uci/input.h"

// The predicted move was played: the go's clock limits start now. Limits that have
// already passed (a tiny move time) end the search at once.
static void ponderhit() {
  if (!search_state.pondering) return;  // nothing to start for a search that is no ponder
  search_state.pondering = false;
  const int64_t elapsed = static_cast<int64_t>(now_ms() - time_budget.start);
  start_clock_at_ponderhit(time_budget, elapsed);
  if (elapsed >= time_budget.hard_limit) search_state.stop = true;
}

void poll_input() {
  static char line[LONG_LINE_SIZE];
  for (;;) {
    // A full queue leaves further lines in the reader, where the loop finds them in order.
    if (pending_lines.count >= PENDING_CAPACITY) return;
    int len = take_line(line, POLL_LINE_SIZE);
    if (len < 0) {
      if (input_fill(false)) continue;
      // Once input has ended no stop or ponderhit can ever arrive: a search that only
      // they could end would run on long after its interface is gone, so it ends here.
      if (input_buffer.at_end && input_buffer.begin == input_buffer.end &&
          (time_budget.until_stopped || search_state.pondering))
        search_state.stop = true;
      return;
    }
    if (len == 0) continue;
    if (std::strcmp(line, "stop") == 0) {
      search_state.stop = true;
      search_state.pondering = false;
    } else if (std::strcmp(line, "ponderhit") == 0) {
      ponderhit();
    } else if (std::strcmp(line, "isready") == 0) {
      std::fputs("readyok\n", stdout);
      std::fflush(stdout);
    } else if (std::strcmp(line, "quit") == 0) {
      search_state.stop = true;
      search_state.pondering = false;
      pending_push("quit");
    } else {
      pending_push(line);
    }
  }
}

// Whether a complete line that ends a ponder waits in the reader's buffer behind a full
// queue. The line stays where it is, so the command loop still meets it in order.
static bool ponder_end_buffered() {
  const InputBuffer& in = input_buffer;
  static const char* const WORDS[] = {"stop", "ponderhit", "quit"};
  const char* p = in.bytes + in.begin;
  const char* end = in.bytes + in.end;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) return false;
    size_t n = static_cast<size_t>(nl - p);
    while (n > 0 && p[n - 1] == '\r') n--;
    for (const char* w : WORDS)
      if (n == std::strlen(w) && std::memcmp(p, w, n) == 0) return true;
    p = nl + 1;
  }
  return false;
}

void wait_for_ponder_end() {
  for (;;) {
    poll_input();
    if (!search_state.pondering) return;
    const InputBuffer& in = input_buffer;
    // At the end of input nobody is left to send ponderhit or stop.
    if (in.at_end && in.begin == in.end) return;
    if (pending_lines.count >= PENDING_CAPACITY && ponder_end_buffered()) return;
    // Blocks until more input arrives; false only when there is no room left to read
    // into, and then waiting could never end.
    if (!input_fill(true)) return;
  }
}
