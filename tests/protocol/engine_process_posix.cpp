// The engine as a child process on POSIX systems: fork, exec and two pipes.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "protocol/engine_process.h"

bool engine_start(EngineProcess& e, const std::vector<std::string>& args) {
  // A test that writes after the engine exited must see an error, not die of SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) return false;
  std::vector<std::string> argv_text;
#ifdef QUORVIK_ENGINE_LAUNCHER
  // A cross-built engine runs on this machine only through its emulator, and the kernel
  // would refuse to start its binary directly.
  argv_text.push_back(QUORVIK_ENGINE_LAUNCHER);
#endif
  argv_text.push_back(QUORVIK_BINARY);
  for (const std::string& a : args) argv_text.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  e.pid = pid;
  e.to_engine = in[1];
  e.from_engine = out[0];
  e.pending.clear();
  return true;
}

void engine_write(EngineProcess& e, const std::string& text) {
  size_t done = 0;
  while (e.to_engine >= 0 && done < text.size()) {
    ssize_t n = write(static_cast<int>(e.to_engine), text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void engine_close_input(EngineProcess& e) {
  if (e.to_engine >= 0) close(static_cast<int>(e.to_engine));
  e.to_engine = -1;
}

int engine_read_some(EngineProcess& e, char* buf, int size, int timeout_ms) {
  pollfd p{static_cast<int>(e.from_engine), POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return 0;
  ssize_t n = read(static_cast<int>(e.from_engine), buf, static_cast<size_t>(size));
  return n > 0 ? static_cast<int>(n) : -1;
}

int engine_wait_exit(EngineProcess& e, int timeout_ms) {
  int64_t deadline = engine_clock_ms() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(e.pid), &status, WNOHANG);
    if (r == e.pid) {
      e.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (engine_clock_ms() > deadline) {
      engine_stop(e);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Fields 14 and 15 of the kernel's process record, in clock ticks.
int64_t engine_cpu_ms(const EngineProcess& e) {
  std::ifstream stat("/proc/" + std::to_string(e.pid) + "/stat");
  std::string field;
  for (int i = 1; i <= 13 && stat >> field; ++i) {
  }
  int64_t user = 0, system = 0;
  stat >> user >> system;
  return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

void engine_stop(EngineProcess& e) {
  if (e.pid > 0) {
    kill(static_cast<pid_t>(e.pid), SIGKILL);
    waitpid(static_cast<pid_t>(e.pid), nullptr, 0);
    e.pid = -1;
  }
  engine_close_input(e);
  if (e.from_engine >= 0) close(static_cast<int>(e.from_engine));
  e.from_engine = -1;
}
#endif
