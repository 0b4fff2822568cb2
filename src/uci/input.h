// Standard-input lines: the reader shared by the command loop and the poller, and the queue
// of lines that arrive during a search.
#pragma once

#include <cstdint>

// ---- Data ------------------------------------------------------------------

struct PendingLines {
  char lines[16][1024];
  int32_t count;
  int32_t head;
};

extern PendingLines pending_lines;

// ---- Functions -------------------------------------------------------------

// Reads what is already waiting on standard input during a search: stop and quit set the
// stop flag, isready is answered at once, every other line is queued. Never blocks.
void poll_input();
