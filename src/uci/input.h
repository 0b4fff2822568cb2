// Standard-input lines: the reader shared by the command loop and the poller, and the queue
// of lines that arrive during a search.
#pragma once

#include <cstdint>

#include "search/thread.h"

// ---- Data ------------------------------------------------------------------

// Line sizes including the terminating zero. A longer line arrives in pieces of one byte
// less, each handled as a line of its own.
constexpr int LOOP_LINE_SIZE = 4096;
constexpr int POLL_LINE_SIZE = 1024;
// A GUI sends the whole game in one `position` line; 1500 plies take about 7500 bytes and
// the longest legal game fits in 64 KiB, so such lines get this size in the loop and in
// the queue alike instead of being cut into pieces that would drop most of the game.
constexpr int LONG_LINE_SIZE = 65536;
constexpr const char* LONG_LINE_WORD = "position";

constexpr int PENDING_CAPACITY = 16;

// Slots are sized for the longest line so that a `position` line sent during a search is
// replayed whole; the memory is static and pages that are never written cost nothing.
struct PendingLines {
  char lines[PENDING_CAPACITY][LONG_LINE_SIZE];
  int32_t count;
  int32_t head;
};

extern PendingLines pending_lines;

// ---- Functions -------------------------------------------------------------

// What a search driven through standard input is given (the three functions below).
extern const SearchInput COMMAND_INPUT;

// Reads what is already waiting on standard input during the search s: stop and quit set
// its stop flag, ponderhit starts the clock of a ponder search, isready is answered at
// once, every other line is queued, and so is every line after a stop. Never blocks.
void poll_input(SharedSearch& s);

// The search's bestmove has been printed: lines read from now on are answered as usual.
void input_search_answered();

// A search that ended while the interface still ponders: waits, blocking on input, until
// ponderhit, stop or quit arrives (or input ends), answering isready and queuing other
// lines as the poller does.
void wait_for_ponder_end(SharedSearch& s);

// Takes the next complete line (or piece of a long line) out of the shared input buffer
// into out, which has room for LONG_LINE_SIZE bytes; pieces are line_size - 1 bytes, or
// LONG_LINE_SIZE - 1 for a line that begins with LONG_LINE_WORD. Trailing CR and LF are
// removed. Returns the length, or -1 when no complete line is buffered yet.
int take_line(char* out, int line_size);

// Like take_line, but waits for input; false at end of input with nothing left.
bool read_line(char* out, int line_size);

// Removes every trailing CR and LF byte.
void strip_line_end(char* line);

// Appends a line to pending_lines (cut to fit a slot); false when the ring is full.
bool pending_push(const char* line);

// Copies the oldest queued line into out (room for LONG_LINE_SIZE bytes) and drops it;
// false when the queue is empty.
bool pending_pop(char* out);
