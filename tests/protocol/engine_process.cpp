// The line handling of the engine process, the same on every system; starting, writing,
// waiting and reading raw bytes are in the per-system files beside it.
#include "protocol/engine_process.h"

#include <chrono>

// A steady clock does not jump when the system time is set, but its values mean something only as
// differences.
int64_t engine_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void engine_send(EngineProcess& e, const std::string& line) { engine_write(e, line + "\n"); }

// Looks in pending before checking the time, so a line already read is returned even when no time
// is left.
bool engine_read_line(EngineProcess& e, std::string& line, int timeout_ms) {
  int64_t deadline = engine_clock_ms() + timeout_ms;
  for (;;) {
    size_t nl = e.pending.find('\n');
    if (nl != std::string::npos) {
      // Drops the CR of a CR LF pair: for "ok\r\n" nl is 3 and len 2, and four bytes are erased.
      size_t len = nl > 0 && e.pending[nl - 1] == '\r' ? nl - 1 : nl;
      line = e.pending.substr(0, len);
      e.pending.erase(0, nl + 1);
      return true;
    }
    int64_t left = deadline - engine_clock_ms();
    if (left <= 0) return false;
    char buf[4096];
    // A read may bring part of a line or several lines; 0 bytes just leads back to the deadline
    // check.
    int n = engine_read_some(e, buf, sizeof buf, static_cast<int>(left));
    if (n < 0) return false;
    e.pending.append(buf, static_cast<size_t>(n));
  }
}

bool engine_read_until(EngineProcess& e, const std::string& prefix, std::vector<std::string>* seen, int timeout_ms) {
  // One deadline covers all the lines, so steady output without the prefix cannot extend the wait.
  int64_t deadline = engine_clock_ms() + timeout_ms;
  std::string line;
  for (;;) {
    int64_t left = deadline - engine_clock_ms();
    if (left <= 0 || !engine_read_line(e, line, static_cast<int>(left))) return false;
    if (seen) seen->push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}
