#include <cstdio>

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
