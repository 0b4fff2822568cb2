// Standard input on POSIX systems: poll() tells whether a read would wait.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/stdin_source.h"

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

int32_t stdin_source_read(char* dst, int32_t room, bool wait) {
  if (!wait && !readable_now()) return 0;
  for (;;) {
    ssize_t got = read(0, dst, static_cast<size_t>(room));
    if (got > 0) return static_cast<int32_t>(got);
    if (got < 0 && errno == EINTR) continue;
    // A descriptor set non-blocking by someone else says "nothing yet" this way.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait) return 0;
      pollfd p{0, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    return -1;
  }
}

// The descriptor is read afresh on every call; nothing is kept.
void stdin_source_reset() {}
#endif
