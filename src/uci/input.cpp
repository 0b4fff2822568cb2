#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "search/limits.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "uci/input.h"

// After a stop the interface waits for that search's bestmove, and may send isready to
// learn when it has come: so from the stop on every line waits in the queue, isready
// included, and is answered only once bestmove is out (input_search_answered).
static bool stop_read = false;

void input_search_answered() { stop_read = false; }

// The predicted move was played: the go's clock limits start now. Limits that have
// already passed (a tiny move time) end the search at once.
static void ponderhit(SharedSearch& s) {
  if (!s.state.pondering) return;  // nothing to start for a search that is no ponder
  s.state.pondering = false;
  const int64_t elapsed = budget_elapsed_ms(s.budget);
  start_clock_at_ponderhit(s.budget, elapsed);
  if (elapsed >= s.budget.hard_limit) s.state.stop = true;
}

// The complete lines waiting in the reader's buffer behind a full queue are left there, so
// that the command loop still meets them in order; but a stop, quit or ponderhit among
// them acts now, since the search cannot wait for the queue to drain. Their later replay
// changes nothing: stop between searches and ponderhit outside a ponder are no-ops, and
// quit then ends the program in its place.
static void act_on_buffered_controls(SharedSearch& s) {
  const InputBuffer& in = input_buffer;
  const char* p = in.bytes + in.begin;
  const char* end = in.bytes + in.end;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) return;
    size_t n = static_cast<size_t>(nl - p);
    while (n > 0 && p[n - 1] == '\r') n--;
    const std::string_view word(p, n);
    if (word == "stop" || word == "quit") {
      s.state.stop = true;
      s.state.pondering = false;
    } else if (word == "ponderhit") {
      ponderhit(s);
    }
    p = nl + 1;
  }
}

void poll_input(SharedSearch& s) {
  static char line[LONG_LINE_SIZE];
  for (;;) {
    if (pending_lines.count >= PENDING_CAPACITY) {
      input_fill(false);
      act_on_buffered_controls(s);
      return;
    }
    int len = take_line(line, POLL_LINE_SIZE);
    if (len < 0) {
      if (input_fill(false)) continue;
      // Once input has ended no stop or ponderhit can ever arrive: a search that only
      // they could end would run on long after its interface is gone, so it ends here.
      if (input_buffer.at_end && input_buffer.begin == input_buffer.end &&
          (s.budget.until_stopped || s.state.pondering))
        s.state.stop = true;
      return;
    }
    if (len == 0) continue;
    if (stop_read) {
      pending_push(line);
    } else if (std::strcmp(line, "stop") == 0) {
      s.state.stop = true;
      s.state.pondering = false;
      stop_read = true;
    } else if (std::strcmp(line, "ponderhit") == 0) {
      ponderhit(s);
    } else if (std::strcmp(line, "isready") == 0) {
      std::fputs("readyok\n", stdout);
      std::fflush(stdout);
    } else if (std::strcmp(line, "quit") == 0) {
      s.state.stop = true;
      s.state.pondering = false;
      pending_push("quit");
    } else {
      pending_push(line);
    }
  }
}

void wait_for_ponder_end(SharedSearch& s) {
  for (;;) {
    poll_input(s);
    if (!s.state.pondering) return;
    const InputBuffer& in = input_buffer;
    // At the end of input nobody is left to send ponderhit or stop.
    if (in.at_end && in.begin == in.end) return;
    // Blocks until more input arrives; false only when there is no room left to read
    // into, and then waiting could never end.
    if (!input_fill(true)) return;
  }
}

const SearchInput COMMAND_INPUT = {poll_input, wait_for_ponder_end, input_search_answered};
