// The services of the operating system the engine needs: a monotonic millisecond clock, a
// standard-input reader whose waiting-input test never blocks, memory for big tables, and
// threads with a stack of a known size.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Data ------------------------------------------------------------------

// Twice the longest line the engine takes whole (a `position` line of a very long game, a
// long path list), so that such a line and the start of the next one fit.
constexpr int INPUT_BUFFER_SIZE = 1 << 19;

// Bytes taken from standard input and not yet handed out as lines. The command loop and
// the poller share it, so whatever sits here counts as waiting input.
struct InputBuffer {
  char bytes[INPUT_BUFFER_SIZE];
  int32_t begin;  // first unread byte
  int32_t end;    // one past the last buffered byte
  bool at_end;    // end of input (or a read error) has been seen; no further reads
};

extern InputBuffer input_buffer;

// A thread of the operating system. thread_start fills it in, and it must stay in place
// until thread_join: the new thread reads run and arg from it.
struct PlatformThread {
  uint64_t handle;
  void (*run)(void*);
  void* arg;
};

// The search recurses to MAX_PLY with a move picker in every frame, well under 1 MiB; the
// rest leaves room for the sanitizers' larger frames. Only what is used gets memory, and
// every system's own default is either smaller or unknown.
constexpr size_t THREAD_STACK_BYTES = size_t(8) << 20;

// What separates the directories of a path list (the Syzygy path): ';' on Windows, where
// drive letters hold ':'.
#ifdef _WIN32
constexpr char PATH_LIST_SEPARATOR = ';';
#else
constexpr char PATH_LIST_SEPARATOR = ':';
#endif

// ---- Functions -------------------------------------------------------------

// Milliseconds of a monotonic clock (arbitrary origin).
uint64_t now_ms();

// Moves bytes from standard input into input_buffer. With wait, blocks until at least one
// byte arrives or input ends; without it, reads only what can be read at once and returns
// immediately otherwise. Returns true when bytes were added or end of input was reached.
bool input_fill(bool wait);

// Forgets buffered bytes and a seen end of input, for a standard input that was replaced.
void input_reset();

// Whether path names a regular file (after links). Files read whole are checked first: a
// FIFO would block the engine for ever on opening, and /dev/stdin would swallow the
// interface's commands.
bool is_regular_file(const char* path);

// Zero-filled memory straight from the system, for a table of bytes bytes: its pages get
// physical memory only when first touched, so a large table that is mostly never written
// costs nothing to create. nullptr when the system refuses.
void* table_memory_alloc(size_t bytes);

// Gives back what table_memory_alloc returned for the same size; nullptr is ignored.
void table_memory_free(void* memory, size_t bytes);

// Starts run(arg) on a new thread with a stack of THREAD_STACK_BYTES; false when the
// system refuses, and then nothing was started.
bool thread_start(PlatformThread& thread, void (*run)(void*), void* arg);

// Waits until the thread has returned from run and releases it.
void thread_join(PlatformThread& thread);

// Processors this process may run on (at least 1).
int processor_count();

