// Standard input on Windows: a thread of its own blocks in ReadFile and hands each chunk it
// reads to the engine's thread, which waits for it only when it asks to.
//
// Windows has no sound test for "a read would not wait". A console counts input events,
// and the Enter key's key-up event stays queued after its line was read, so a count says
// input waits when none does; keys typed without Enter make a read wait for the rest of
// the line. A pipe's peek fails on some pipes (wine's, from a Unix shell), which leaves
// only a blind read. Blocking in a thread that does nothing else is harmless, and it
// treats consoles, pipes and files alike.
#ifdef _WIN32
#include <windows.h>

#include <cstring>

#include "platform/stdin_source.h"

namespace {

// The most one read takes. A console keeps the rest of a longer line for the next read and
// a pipe the rest of its bytes, so the size only sets how often the thread hands over.
constexpr DWORD CHUNK_BYTES = 4096;

// A small stack: the thread only reads and waits.
constexpr SIZE_T READER_STACK_BYTES = 64 * 1024;

// One per standard input, shared by its thread and the engine's under the lock. The chunk
// belongs to the thread while size is 0 and to the engine's thread while it is not.
struct StdinReader {
  HANDLE handle;
  SRWLOCK lock;
  CONDITION_VARIABLE changed;  // a chunk arrived or was used up, input ended, or it was dropped
  DWORD size;                  // bytes in chunk
  DWORD taken;                 // of those, already handed out
  bool at_end;                 // the last read reported end of input or an error
  bool running;                // the thread has not left yet
  bool dropped;                // the engine let go of it; whoever sees this last frees it
  char chunk[CHUNK_BYTES];
};

// The reader of the current standard input; started by the first read.
StdinReader* reader = nullptr;

void free_reader(StdinReader* r) { HeapFree(GetProcessHeap(), 0, r); }

DWORD WINAPI read_loop(void* arg) {
  StdinReader* r = static_cast<StdinReader*>(arg);
  for (;;) {
    DWORD got = 0;
    // A console gives one line per read, ended by CR LF; Ctrl+Z reads as 0 bytes, which
    // is end of input there as at the end of a file.
    const BOOL ok = ReadFile(r->handle, r->chunk, CHUNK_BYTES, &got, nullptr);
    AcquireSRWLockExclusive(&r->lock);
    if (ok && got > 0) {
      r->size = got;
      r->taken = 0;
    } else {
      r->at_end = true;
    }
    WakeAllConditionVariable(&r->changed);
    while (r->size > 0 && !r->dropped) SleepConditionVariableSRW(&r->changed, &r->lock, INFINITE, 0);
    const bool leave = r->at_end || r->dropped;
    const bool last = r->dropped;
    if (leave) r->running = false;
    ReleaseSRWLockExclusive(&r->lock);
    if (last) free_reader(r);
    if (leave) return 0;
  }
}

StdinReader* start_reader() {
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return nullptr;
  StdinReader* r = static_cast<StdinReader*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StdinReader)));
  if (!r) return nullptr;
  r->handle = h;
  InitializeSRWLock(&r->lock);
  InitializeConditionVariable(&r->changed);
  r->running = true;
  HANDLE thread = CreateThread(nullptr, READER_STACK_BYTES, read_loop, r, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    free_reader(r);
    return nullptr;
  }
  CloseHandle(thread);  // it ends by itself; nobody waits for it
  return r;
}

}  // namespace

int32_t stdin_source_read(char* dst, int32_t room, bool wait) {
  // Without a handle, or without the thread to read it, nothing can ever arrive.
  if (!reader) reader = start_reader();
  if (!reader) return -1;
  StdinReader* r = reader;
  AcquireSRWLockExclusive(&r->lock);
  while (wait && r->size == 0 && !r->at_end) SleepConditionVariableSRW(&r->changed, &r->lock, INFINITE, 0);
  int32_t result = r->at_end ? -1 : 0;
  if (r->size > 0) {
    const DWORD left = r->size - r->taken;
    const DWORD n = left < static_cast<DWORD>(room) ? left : static_cast<DWORD>(room);
    std::memcpy(dst, r->chunk + r->taken, n);
    r->taken += n;
    if (r->taken == r->size) {
      r->size = 0;
      WakeAllConditionVariable(&r->changed);
    }
    result = static_cast<int32_t>(n);
  }
  ReleaseSRWLockExclusive(&r->lock);
  return result;
}

// The thread may sit in a read of the old input for ever (a console nobody types into);
// it is told to leave, and frees its record when that read returns. Whoever replaced the
// input keeps the old handle open until then, or a new handle of the same value could be
// read in its place.
void stdin_source_reset() {
  StdinReader* r = reader;
  reader = nullptr;
  if (!r) return;
  AcquireSRWLockExclusive(&r->lock);
  const bool last = !r->running;
  r->dropped = true;
  WakeAllConditionVariable(&r->changed);
  ReleaseSRWLockExclusive(&r->lock);
  if (last) free_reader(r);
}
#endif
