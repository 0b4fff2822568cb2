// Replaces the process's standard input by a pipe the test writes to, so that the shared
// reader and the poller can be driven in-process exactly as a GUI drives them.
#pragma once

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "uci/input.h"

struct StdinPipe {
  int saved_stdin;
  int writer;  // -1 once closed
};

inline void clear_pending_lines() {
  pending_lines.count = 0;
  pending_lines.head = 0;
}

inline StdinPipe stdin_pipe_open() {
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  StdinPipe p{dup(0), fds[1]};
  dup2(fds[0], 0);
  close(fds[0]);
  input_reset();
  clear_pending_lines();
  return p;
}

// Pipes hold 64 KiB; tests that write more must read in between.
inline void stdin_pipe_write(const StdinPipe& p, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(p.writer, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

inline void stdin_pipe_end(StdinPipe& p) {
  if (p.writer >= 0) close(p.writer);
  p.writer = -1;
}

inline void stdin_pipe_restore(StdinPipe& p) {
  stdin_pipe_end(p);
  dup2(p.saved_stdin, 0);
  close(p.saved_stdin);
  input_reset();
  clear_pending_lines();
}
