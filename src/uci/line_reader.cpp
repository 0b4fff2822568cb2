#include <cstring>

#include "platform/platform.h"
#include "uci/input.h"

void strip_line_end(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

int take_line(char* out, int line_size) {
  InputBuffer& in = input_buffer;
  int avail = in.end - in.begin;
  if (avail <= 0) return -1;
  const char* s = in.bytes + in.begin;
  int word_len = static_cast<int>(std::strlen(LONG_LINE_WORD));
  // Fewer bytes than the word cannot reach any piece limit, so the choice can wait.
  bool long_line = avail >= word_len && std::memcmp(s, LONG_LINE_WORD, static_cast<size_t>(word_len)) == 0;
  int limit = (long_line ? LONG_LINE_SIZE : line_size) - 1;
  int scan = avail < limit + 1 ? avail : limit + 1;
  const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(scan)));
  int len;
  int consumed;
  if (nl) {
    len = static_cast<int>(nl - s);
    consumed = len + 1;
  } else if (avail >= limit) {
    len = limit;
    consumed = limit;
  } else if (in.at_end) {
    len = avail;
    consumed = avail;
  } else {
    return -1;
  }
  std::memcpy(out, s, static_cast<size_t>(len));
  out[len] = '\0';
  in.begin += consumed;
  strip_line_end(out);
  return static_cast<int>(std::strlen(out));
}

bool read_line(char* out, int line_size) {
  for (;;) {
    if (take_line(out, line_size) >= 0) return true;
    if (input_buffer.at_end) return false;
    input_fill(true);
  }
}
