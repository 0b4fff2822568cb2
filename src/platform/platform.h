// The services of the operating system the engine needs: a monotonic millisecond clock, a
// standard-input reader whose waiting-input test never blocks, and memory for big tables.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Data ------------------------------------------------------------------

// Big enough to hold the longest line the command loop accepts whole (a `position` line
// of a very long game) plus the start of the next one.
constexpr int INPUT_BUFFER_SIZE = 1 << 17;

// Bytes taken from standard input and not yet handed out as lines. The command loop and
// the poller share it, so whatever sits here counts as waiting input.
struct InputBuffer {
  char bytes[INPUT_BUFFER_SIZE];
  int32_t begin;  // first unread byte
  int32_t end;    // one past the last buffered byte
  bool at_end;    // end of input (or a read error) has been seen; no further reads
};

extern InputBuffer input_buffer;

// ---- Functions -------------------------------------------------------------

// Milliseconds of a monotonic clock (arbitrary origin).
uint64_t now_ms();

// Moves bytes from standard input into input_buffer. With wait, blocks until at least one
// byte arrives or input ends; without it, reads only what can be read at once and returns
// immediately otherwise. Returns true when bytes were added or end of input was reached.
bool input_fill(bool wait);

// Forgets buffered bytes and a seen end of input, for a standard input that was replaced.
void input_reset();

// Zero-filled memory straight from the system, for a table of bytes bytes: its pages get
// physical memory only when first touched, so a large table that is mostly never written
// costs nothing to create. nullptr when the system refuses.
void* table_memory_alloc(size_t bytes);

// Gives back what table_memory_alloc returned for the same size; nullptr is ignored.
void table_memory_free(void* memory, size_t bytes);
