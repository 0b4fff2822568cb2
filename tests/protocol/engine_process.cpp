#include "protocol/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

int64_t now_millis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool engine_start(EngineProcess& e, const std::vector<std::string>& args) {
  // A test that writes after the engine exited must see an error, not die of SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) return false;
  std::vector<std::string> argv_text;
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
    ssize_t n = write(e.to_engine, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void engine_send(EngineProcess& e, const std::string& line) { engine_write(e, line + "\n"); }

void engine_close_input(EngineProcess& e) {
  if (e.to_engine >= 0) close(e.to_engine);
  e.to_engine = -1;
}

bool engine_read_line(EngineProcess& e, std::string& line, int timeout_ms) {
  int64_t deadline = now_millis() + timeout_ms;
  for (;;) {
    size_t nl = e.pending.find('\n');
    if (nl != std::string::npos) {
      line = e.pending.substr(0, nl);
      e.pending.erase(0, nl + 1);
      return true;
    }
    int64_t left = deadline - now_millis();
    if (left <= 0) return false;
    pollfd p{e.from_engine, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r <= 0) continue;
    char buf[4096];
    ssize_t n = read(e.from_engine, buf, sizeof buf);
    if (n <= 0) return false;
    e.pending.append(buf, static_cast<size_t>(n));
  }
}

bool engine_read_until(EngineProcess& e, const std::string& prefix, std::vector<std::string>* seen, int timeout_ms) {
  int64_t deadline = now_millis() + timeout_ms;
  std::string line;
  for (;;) {
    int64_t left = deadline - now_millis();
    if (left <= 0 || !engine_read_line(e, line, static_cast<int>(left))) return false;
    if (seen) seen->push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

int engine_wait_exit(EngineProcess& e, int timeout_ms) {
  int64_t deadline = now_millis() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid) {
      e.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (now_millis() > deadline) {
      engine_stop(e);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void engine_stop(EngineProcess& e) {
  if (e.pid > 0) {
    kill(e.pid, SIGKILL);
    waitpid(e.pid, nullptr, 0);
    e.pid = -1;
  }
  engine_close_input(e);
  if (e.from_engine >= 0) close(e.from_engine);
  e.from_engine = -1;
}
