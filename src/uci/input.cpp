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
// Said once a search: lines are being lost, and the interface should know.
static bool flood_reported = false;

void input_search_answered() {
  stop_read = false;
  flood_reported = false;
}

// The predicted move was played: the go's clock limits start now. Limits that have
// already passed (a tiny move time) end the search at once.
static void ponderhit(SharedSearch& s) {
  if (!s.state.pondering) return;  // nothing to start for a search that is no ponder
  s.state.pondering = false;
  const int64_t elapsed = budget_elapsed_ms(s.budget);
  start_clock_at_ponderhit(s.budget, elapsed);
  if (elapsed >= s.budget.hard_limit) s.state.stop = true;
}

static bool is_control(const char* line) {
  return std::strcmp(line, "stop") == 0 || std::strcmp(line, "quit") == 0 || std::strcmp(line, "isready") == 0 ||
         std::strcmp(line, "ponderhit") == 0;
}

static void answer_isready() {
  std::fputs("readyok\n", stdout);
  std::fflush(stdout);
}

static void act_on_stop(SharedSearch& s) {
  s.state.stop = true;
  s.state.pondering = false;
  stop_read = true;
}

// The complete lines waiting in the reader's buffer behind a full queue are left there, so
// that the command loop still meets them in order; but a stop, quit, ponderhit or isready
// among them acts now, since the search cannot wait for the queue to drain. A control
// that was answered here is blanked out (a line of CRs reads as an empty line), so that it
// is not answered twice; quit stays, to end the program in its place.
static void act_on_buffered_controls(SharedSearch& s) {
  InputBuffer& in = input_buffer;
  char* p = in.bytes + in.begin;
  char* end = in.bytes + in.end;
  while (p < end) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) return;
    size_t n = static_cast<size_t>(nl - p);
    while (n > 0 && p[n - 1] == '\r') n--;
    const std::string_view word(p, n);
    bool answered = true;
    if (word == "stop") {
      act_on_stop(s);
    } else if (word == "quit") {
      s.state.stop = true;
      s.state.pondering = false;
      answered = false;
    } else if (word == "ponderhit") {
      ponderhit(s);
    } else if (word == "isready" && !stop_read) {
      answer_isready();
    } else {
      answered = false;
    }
    if (answered) std::memset(p, '\r', n);
    p = nl + 1;
  }
}

// The reader is full behind a full queue: nothing more can be read, and a stop behind the
// flood would never be seen. So lines go from the front until half the reader is free,
// the controls among them kept in the slots the queue holds for them.
static void drop_flooded_lines(SharedSearch& s, char* line) {
  InputBuffer& in = input_buffer;
  while (in.end - in.begin > INPUT_BUFFER_SIZE / 2) {
    const int len = take_line(line);
    if (len < 0) return;
    if (len == 0) continue;
    if (is_control(line)) {
      if (std::strcmp(line, "quit") == 0 || stop_read)
        pending_push_control(line);
      else if (std::strcmp(line, "stop") == 0)
        act_on_stop(s);
      else if (std::strcmp(line, "ponderhit") == 0)
        ponderhit(s);
      else
        answer_isready();
      continue;
    }
    if (!flood_reported) {
      std::printf("info string input queue full during the search: lines other than stop, quit, isready and "
                  "ponderhit are dropped\n");
      std::fflush(stdout);
      flood_reported = true;
    }
  }
}

static void poll_behind_full_queue(SharedSearch& s, char* line) {
  const InputBuffer& in = input_buffer;
  // Scanned at every poll: a full queue is rare and lasts until the search ends.
  input_fill(false);
  act_on_buffered_controls(s);
  if (in.end - in.begin >= INPUT_BUFFER_SIZE) {
    drop_flooded_lines(s, line);
    input_fill(false);
    act_on_buffered_controls(s);
  }
  // Input has ended: the lines behind the queue are all there will be, and only a stop
  // among them could have ended a search that waits for one.
  if (in.at_end && (s.budget.until_stopped || s.state.pondering)) s.state.stop = true;
}

void poll_input(SharedSearch& s) {
  static char line[LINE_SIZE];
  for (;;) {
    if (!pending_has_room()) {
      poll_behind_full_queue(s, line);
      return;
    }
    int len = take_line(line);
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
      act_on_stop(s);
    } else if (std::strcmp(line, "ponderhit") == 0) {
      ponderhit(s);
    } else if (std::strcmp(line, "isready") == 0) {
      answer_isready();
    } else if (std::strcmp(line, "quit") == 0) {
      s.state.stop = true;
      s.state.pondering = false;
      pending_push("quit");
    } else {
      pending_push(line);
    }
  }
}

bool input_holds_stop() {
  input_fill(false);
  const InputBuffer& in = input_buffer;
  const char* p = in.bytes + in.begin;
  const char* end = in.bytes + in.end;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) return false;
    size_t n = static_cast<size_t>(nl - p);
    while (n > 0 && p[n - 1] == '\r') n--;
    const std::string_view word(p, n);
    if (word == "stop" || word == "quit") return true;
    p = nl + 1;
  }
  return false;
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
