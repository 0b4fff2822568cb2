// Standard-input lines: the reader shared by the command loop and the poller, and the queue
// of lines that arrive during a search.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "search/thread.h"

// ---- Data ------------------------------------------------------------------

// The longest line taken whole, with its terminating zero, in the loop and the poller
// alike. A legal game under the 75-move rule reaches about 17,700 plies, some 90 KB of
// `position` line; 300 tablebase folders of a long path are about as long. A longer line
// is refused whole with an info string: a piece of it run as a command could do anything.
constexpr int LINE_SIZE = INPUT_BUFFER_SIZE / 2;

// Lines a search queues for the command loop. Beyond them, slots are kept for stop, quit,
// isready and ponderhit alone, which must get through a flood of anything else.
constexpr int PENDING_CAPACITY = 16;
constexpr int PENDING_CONTROL_SLOTS = 16;
constexpr int PENDING_SLOTS = PENDING_CAPACITY + PENDING_CONTROL_SLOTS;
constexpr int PENDING_CONTROL_BYTES = PENDING_CONTROL_SLOTS * 16;
// Room for two lines of the longest kind: a GUI's `position` and `go` after a stop.
constexpr int PENDING_BYTES = 2 * LINE_SIZE + PENDING_CONTROL_BYTES;

// The queued lines, oldest first, each with its zero, packed in bytes; start[i] is where
// line i begins. The memory is static and pages never written cost nothing.
struct PendingLines {
  char bytes[PENDING_BYTES];
  int32_t start[PENDING_SLOTS];
  int32_t count;
  int32_t used;  // bytes in use
};

extern PendingLines pending_lines;

// ---- Functions -------------------------------------------------------------

// What a search driven through standard input is given (the three functions below).
extern const SearchInput COMMAND_INPUT;

// Reads what is already waiting on standard input during the search s: stop and quit set
// its stop flag, ponderhit starts the clock of a ponder search, isready is answered at
// once, every other line is queued, and so is every line after a stop. Never blocks.
// Behind a full queue lines wait in the reader, but the controls among them act; once the
// reader too is full, the other lines are dropped (with one info string) so that a stop or
// quit behind them is still seen.
void poll_input(SharedSearch& s);

// Whether a stop or quit line waits in the reader (after reading what can be read at once);
// the lines stay where they are, for the command loop. For long commands that are no
// search, such as perft.
bool input_holds_stop();

// The search's bestmove has been printed: lines read from now on are answered as usual.
void input_search_answered();

// A search that ended while the interface still ponders: waits, blocking on input, until
// ponderhit, stop or quit arrives (or input ends), answering isready and queuing other
// lines as the poller does.
void wait_for_ponder_end(SharedSearch& s);

// Takes the next complete line out of the shared input buffer into out, which has room for
// LINE_SIZE bytes, and removes its trailing CR and LF bytes. A line longer than
// LINE_SIZE - 1 bytes is dropped whole, and an info string says so once its end has come.
// Returns the length, or -1 when no complete line is buffered yet.
int take_line(char* out);

// Like take_line, but waits for input; false at end of input with nothing left.
bool read_line(char* out);

// Removes every trailing CR and LF byte.
void strip_line_end(char* line);

// Appends a line to pending_lines; false when the queue holds PENDING_CAPACITY lines or
// the line does not fit, and then nothing is queued.
bool pending_push(const char* line);

// Appends one of the control words (stop, quit, isready, ponderhit) in the slots kept for
// them; false only when even those are full.
bool pending_push_control(const char* word);

// Whether pending_push would take a line of any length.
bool pending_has_room();

// Copies the oldest queued line into out (room for LINE_SIZE bytes) and drops it; false
// when the queue is empty.
bool pending_pop(char* out);

// Empties the queue and forgets a refused line still being skipped, for an input that was
// replaced.
void input_queue_reset();
