#include <cstring>

#include "platform/platform.h"
#include "platform/stdin_source.h"

InputBuffer input_buffer;

// Keeps the unread bytes at the start so that a partial line can grow to the full capacity.
static void compact() {
  InputBuffer& in = input_buffer;
  if (in.begin == 0) return;
  int n = in.end - in.begin;
  if (n > 0) std::memmove(in.bytes, in.bytes + in.begin, static_cast<size_t>(n));
  in.begin = 0;
  in.end = n;
}

void input_reset() {
  stdin_source_reset();
  input_buffer.begin = 0;
  input_buffer.end = 0;
  input_buffer.at_end = false;
}

bool input_fill(bool wait) {
  InputBuffer& in = input_buffer;
  if (in.at_end) return false;
  compact();
  const int32_t room = INPUT_BUFFER_SIZE - in.end;
  if (room <= 0) return false;
  const int32_t got = stdin_source_read(in.bytes + in.end, room, wait);
  if (got == 0) return false;
  if (got < 0)
    in.at_end = true;
  else
    in.end += got;
  return true;
}
