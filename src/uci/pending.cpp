/*
 * Keeps queued lines as one packed run of bytes, appended at the end and taken from the front;
 * ordinary lines and control words share it under different limits.
 */
#include <cstring>

#include "uci/input.h"

PendingLines pending_lines;

static bool push(const char* line, int slots, int bytes) {
  PendingLines& q = pending_lines;
  const int32_t size = static_cast<int32_t>(std::strlen(line)) + 1;
  if (q.count >= slots || size > LINE_SIZE || q.used + size > bytes) return false;
  q.start[q.count++] = q.used;
  std::memcpy(q.bytes + q.used, line, static_cast<size_t>(size));
  q.used += size;
  return true;
}

bool pending_push(const char* line) { return push(line, PENDING_CAPACITY, PENDING_BYTES - PENDING_CONTROL_BYTES); }

// The longest control word, ponderhit, needs 10 of the 16 bytes kept per slot.
bool pending_push_control(const char* word) { return push(word, PENDING_SLOTS, PENDING_BYTES); }

bool pending_has_room() {
  const PendingLines& q = pending_lines;
  // Asked before a line leaves the reader, since a failed push would lose it; with LINE_SIZE bytes
  // used, one more full-length line still fits.
  return q.count < PENDING_CAPACITY && q.used + LINE_SIZE <= PENDING_BYTES - PENDING_CONTROL_BYTES;
}

// The queue drains between searches, a few lines at a time: moving the rest down keeps
// it one plain run of bytes.
bool pending_pop(char* out) {
  PendingLines& q = pending_lines;
  if (q.count <= 0) return false;
  // Lines lie back to back from byte 0, so with starts 0 and 5 the first takes 5 bytes, its zero
  // included.
  const int32_t size = (q.count > 1 ? q.start[1] : q.used);
  std::memcpy(out, q.bytes, static_cast<size_t>(size));
  std::memmove(q.bytes, q.bytes + size, static_cast<size_t>(q.used - size));
  q.used -= size;
  q.count--;
  for (int i = 0; i < q.count; i++) q.start[i] = q.start[i + 1] - size;
  return true;
}
