// Replaces the process's standard input by a pipe the test writes to, so that the shared
// reader and the poller can be driven in-process exactly as a GUI drives them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "uci/input.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

inline void clear_pending_lines() { input_queue_reset(); }

// Sends standard output to the null device and returns a descriptor of what it was, for
// the benchmark programs, whose searches print info and bestmove lines that are not their
// figures. dup2(saved, 1) brings it back.
inline int stdout_to_null() {
#ifdef _WIN32
  const char* const null_device = "NUL";
#else
  const char* const null_device = "/dev/null";
#endif
  const int saved = dup(1);
  const int null_fd = open(null_device, O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, 1);
    close(null_fd);
  }
  return saved;
}

#ifndef _WIN32
struct StdinPipe {
  int saved_stdin;  // -1 when the runner started us without a standard input
  int writer;       // -1 once closed
};

inline StdinPipe stdin_pipe_open() {
  StdinPipe p{dup(0), -1};
  int fds[2];
  if (pipe(fds) != 0) return p;
  // Without a standard input the pipe's read end is descriptor 0 already.
  if (fds[0] != 0) {
    dup2(fds[0], 0);
    close(fds[0]);
  }
  p.writer = fds[1];
  input_reset();
  clear_pending_lines();
  return p;
}

// Pipes hold 64 KiB; tests that write more must read in between.
inline void stdin_pipe_write(const StdinPipe& p, const std::string& text) {
  size_t done = 0;
  while (p.writer >= 0 && done < text.size()) {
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
  if (p.saved_stdin >= 0) {
    dup2(p.saved_stdin, 0);
    close(p.saved_stdin);
  } else {
    close(0);
  }
  input_reset();
  clear_pending_lines();
}

// Makes a file with this text standard input instead of the pipe, until the restore.
inline bool stdin_pipe_use_file(StdinPipe&, const std::string& text, const std::string& dir) {
  std::string path = dir + "quorvik_input_XXXXXX";
  int fd = mkstemp(&path[0]);
  if (fd < 0) return false;
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  lseek(fd, 0, SEEK_SET);
  dup2(fd, 0);
  close(fd);
  unlink(path.c_str());
  input_reset();
  return written;
}
#else
// Handles, or -1 for none.
struct StdinPipe {
  intptr_t saved_stdin;
  intptr_t writer;  // -1 once closed
  intptr_t reader;  // what standard input is now: the pipe's read end or a file
};

inline HANDLE stdin_handle_of(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

inline StdinPipe stdin_pipe_open() {
  StdinPipe p{reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), -1, -1};
  HANDLE r, w;
  if (!CreatePipe(&r, &w, nullptr, 0)) return p;
  SetStdHandle(STD_INPUT_HANDLE, r);
  p.reader = reinterpret_cast<intptr_t>(r);
  p.writer = reinterpret_cast<intptr_t>(w);
  input_reset();
  clear_pending_lines();
  return p;
}

// The engine's reader thread takes bytes from the pipe a moment after they were written;
// the tests expect them to be waiting, as they are on a POSIX pipe at once, so this waits
// until the shared input buffer holds them. Writing in pieces keeps the pipe from filling
// up while nothing reads it.
constexpr size_t STDIN_PIPE_PIECE = 2048;
constexpr DWORD STDIN_PIPE_DELIVERY_MS = 10000;

inline void stdin_pipe_write(const StdinPipe& p, const std::string& text) {
  for (size_t done = 0; p.writer >= 0 && done < text.size();) {
    DWORD piece = static_cast<DWORD>(text.size() - done < STDIN_PIPE_PIECE ? text.size() - done : STDIN_PIPE_PIECE);
    DWORD n = 0;
    if (!WriteFile(stdin_handle_of(p.writer), text.data() + done, piece, &n, nullptr) || n == 0) return;
    done += n;
    const int32_t want = input_buffer.end - input_buffer.begin + static_cast<int32_t>(n);
    for (ULONGLONG deadline = GetTickCount64() + STDIN_PIPE_DELIVERY_MS;
         input_buffer.end - input_buffer.begin < want && GetTickCount64() < deadline;)
      if (!input_fill(false)) Sleep(1);
  }
}

// Waits, like the write, until the reader has seen the end of input.
inline void stdin_pipe_end(StdinPipe& p) {
  if (p.writer >= 0) CloseHandle(stdin_handle_of(p.writer));
  p.writer = -1;
  for (ULONGLONG deadline = GetTickCount64() + STDIN_PIPE_DELIVERY_MS;
       !input_buffer.at_end && GetTickCount64() < deadline;)
    if (!input_fill(false)) Sleep(1);
}

// The engine's reader thread must be done with the handle before it is closed: a new pipe
// may get the same handle value, and a read still running on the old one would then take
// the new pipe's bytes. Once the end of input has reached the buffer, the thread has left.
inline void stdin_pipe_let_go(StdinPipe& p) {
  stdin_pipe_end(p);
  input_reset();
  if (p.reader >= 0) CloseHandle(stdin_handle_of(p.reader));
  p.reader = -1;
}

inline void stdin_pipe_restore(StdinPipe& p) {
  stdin_pipe_let_go(p);
  SetStdHandle(STD_INPUT_HANDLE, stdin_handle_of(p.saved_stdin));
  input_reset();
  clear_pending_lines();
}

inline bool stdin_pipe_use_file(StdinPipe& p, const std::string& text, const std::string& dir) {
  char path[MAX_PATH];
  if (!GetTempFileNameA(dir.c_str(), "qvk", 0, path)) return false;
  HANDLE f = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool written = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  stdin_pipe_let_go(p);
  SetStdHandle(STD_INPUT_HANDLE, f);
  input_reset();
  p.reader = reinterpret_cast<intptr_t>(f);  // the restore closes it
  return written;
}
#endif
