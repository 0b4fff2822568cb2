#include <cstring>

#include "platform/platform.h"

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
  input_buffer.begin = 0;
  input_buffer.end = 0;
  input_buffer.at_end = false;
}

#ifdef _WIN32
#include <windows.h>

// Number of bytes a read may take without waiting: 0 when nothing waits, -1 when the handle
// cannot tell (a file), in which case a read does not wait either.
static long waiting_bytes(HANDLE h) {
  DWORD mode;
  if (GetConsoleMode(h, &mode)) {
    // A console reports events, not characters; a pending key makes the read wait for the
    // rest of the line, which is the console's own line editing and the best it offers.
    DWORD events = 0;
    if (!GetNumberOfConsoleInputEvents(h, &events) || events == 0) return 0;
    return -1;
  }
  DWORD avail = 0;
  if (PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr)) return static_cast<long>(avail);
  return -1;
}

bool input_fill(bool wait) {
  InputBuffer& in = input_buffer;
  if (in.at_end) return false;
  compact();
  long room = INPUT_BUFFER_SIZE - in.end;
  if (room <= 0) return false;
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) {
    in.at_end = true;
    return true;
  }
  if (!wait) {
    long avail = waiting_bytes(h);
    if (avail == 0) return false;
    if (avail > 0 && avail < room) room = avail;
  }
  DWORD got = 0;
  if (!ReadFile(h, in.bytes + in.end, static_cast<DWORD>(room), &got, nullptr) || got == 0) {
    in.at_end = true;
    return true;
  }
  in.end += static_cast<int32_t>(got);
  return true;
}

#else
#include <errno.h>
#include <poll.h>
#include <unistd.h>

// poll() with a zero timeout answers for pipes, files and terminals alike: a pipe or a
// terminal in line mode is readable once bytes (or a finished line) wait, a file always.
static bool readable_now() {
  pollfd p;
  p.fd = 0;
  p.events = POLLIN;
  p.revents = 0;
  int r = poll(&p, 1, 0);
  if (r < 0) return false;  // EINTR or the like: try again at the next poll
  // POLLHUP and POLLERR make the read report end of input instead of waiting.
  return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool input_fill(bool wait) {
  InputBuffer& in = input_buffer;
  if (in.at_end) return false;
  compact();
  int room = INPUT_BUFFER_SIZE - in.end;
  if (room <= 0) return false;
  if (!wait && !readable_now()) return false;
  for (;;) {
    ssize_t got = read(0, in.bytes + in.end, static_cast<size_t>(room));
    if (got > 0) {
      in.end += static_cast<int32_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // A descriptor set non-blocking by someone else says "nothing yet" this way.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait) return false;
      pollfd p{0, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    in.at_end = true;
    return true;
  }
}
#endif
