// Runs the engine binary the way a GUI does: two pipes, lines written to its standard
// input, lines read from its standard output with a timeout so that a hang fails the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "test_support.h"

struct EngineProcess {
  pid_t pid;
  int to_engine;    // -1 once closed
  int from_engine;
  std::string pending;  // bytes read but not yet returned as a line
};

// Generous: the sanitizer build runs many times slower, and no test measures speed.
constexpr int LINE_TIMEOUT_MS = SANITIZED_BUILD ? 600000 : 120000;

bool engine_start(EngineProcess& e, const std::vector<std::string>& args = {});
// Writes text as it is (no line end added).
void engine_write(EngineProcess& e, const std::string& text);
void engine_send(EngineProcess& e, const std::string& line);
void engine_close_input(EngineProcess& e);
// False on timeout or when the engine closed its output.
bool engine_read_line(EngineProcess& e, std::string& line, int timeout_ms = LINE_TIMEOUT_MS);
// Reads lines until one begins with prefix; every line read (that one included) is
// appended to seen when given. False on timeout or end of output.
bool engine_read_until(EngineProcess& e, const std::string& prefix, std::vector<std::string>* seen = nullptr,
                       int timeout_ms = LINE_TIMEOUT_MS);
// Exit status once the process ends by itself; -1 (after killing it) on timeout.
int engine_wait_exit(EngineProcess& e, int timeout_ms = LINE_TIMEOUT_MS);
// Kills a process that is still running and closes the pipes.
void engine_stop(EngineProcess& e);
