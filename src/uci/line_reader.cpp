#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "uci/input.h"

// Bytes of a refused line dropped so far, while its end has not come; 0 when none.
static int64_t skipped = 0;

void strip_line_end(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

static void refuse_line() {
  std::printf("info string line of %lld bytes refused: the longest taken is %d bytes\n", static_cast<long long>(skipped),
              LINE_SIZE - 1);
  std::fflush(stdout);
  skipped = 0;
}

int take_line(char* out) {
  InputBuffer& in = input_buffer;
  for (;;) {
    const int avail = in.end - in.begin;
    const char* s = in.bytes + in.begin;
    const int scan = avail < LINE_SIZE ? avail : LINE_SIZE;
    const char* nl = avail > 0 ? static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(scan))) : nullptr;
    if (skipped > 0) {
      // The rest of a refused line goes, through its line end.
      const char* end = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(avail > 0 ? avail : 0)));
      const int drop = end ? static_cast<int>(end - s) + 1 : avail;
      skipped += end ? drop - 1 : drop;
      in.begin += drop;
      if (!end && !in.at_end) return -1;
      refuse_line();
      continue;
    }
    if (avail <= 0) return -1;
    int len;
    if (nl) {
      len = static_cast<int>(nl - s);
      in.begin += len + 1;
    } else if (avail >= LINE_SIZE) {
      // No line end within the longest line: the line is refused, from its first byte.
      skipped = LINE_SIZE;
      in.begin += LINE_SIZE;
      continue;
    } else if (in.at_end) {
      len = avail;
      in.begin += avail;
    } else {
      return -1;
    }
    std::memcpy(out, s, static_cast<size_t>(len));
    out[len] = '\0';
    strip_line_end(out);
    return static_cast<int>(std::strlen(out));
  }
}

bool read_line(char* out) {
  for (;;) {
    if (take_line(out) >= 0) return true;
    if (input_buffer.at_end) return false;
    input_fill(true);
  }
}

void input_queue_reset() {
  skipped = 0;
  pending_lines.count = 0;
  pending_lines.used = 0;
}
