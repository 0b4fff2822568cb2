// Runs the engine binary the way a GUI does: two pipes, lines written to its standard
// input, lines read from its standard output with a timeout so that a hang fails the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

// Process and pipe ends are descriptors on POSIX and handles on Windows; -1 means none.
struct EngineProcess {
  intptr_t pid;
  intptr_t to_engine;  // -1 once closed
  intptr_t from_engine;
  std::string pending;  // bytes read but not yet returned as a line
};

// Generous: the sanitizer build runs many times slower, and no test measures speed.
constexpr int LINE_TIMEOUT_MS = SANITIZED_BUILD ? 600000 : 120000;

bool engine_start(EngineProcess& e, const std::vector<std::string>& args = {});
// Writes text as it is (no line end added).
void engine_write(EngineProcess& e, const std::string& text);
void engine_send(EngineProcess& e, const std::string& line);
void engine_close_input(EngineProcess& e);
// Waits up to timeout_ms for output: the bytes read, 0 on timeout, -1 once the engine
// closed its output.
int engine_read_some(EngineProcess& e, char* buf, int size, int timeout_ms);
// False on timeout or when the engine closed its output. A Windows engine's CR LF line
// ends read as LF.
bool engine_read_line(EngineProcess& e, std::string& line, int timeout_ms = LINE_TIMEOUT_MS);
// Reads lines until one begins with prefix; every line read (that one included) is
// appended to seen when given. False on timeout or end of output.
bool engine_read_until(EngineProcess& e, const std::string& prefix, std::vector<std::string>* seen = nullptr,
                       int timeout_ms = LINE_TIMEOUT_MS);
// Exit status once the process ends by itself; -1 (after killing it) on timeout.
int engine_wait_exit(EngineProcess& e, int timeout_ms = LINE_TIMEOUT_MS);
// Kills a process that is still running and closes the pipes.
void engine_stop(EngineProcess& e);
// Milliseconds of a steady clock, for the timeouts.
int64_t engine_clock_ms();
// Processor time the running engine has used so far, user and system, in milliseconds.
int64_t engine_cpu_ms(const EngineProcess& e);

#ifdef _WIN32
// Starts the engine reading this process's console, as when a user runs it in a console
// window; its output still comes through a pipe. False when there is no console.
bool engine_start_at_console(EngineProcess& e, const std::vector<std::string>& args = {});
// Types into the console the way a keyboard does: a key-down and a key-up event for
// every character; "\r" is the Enter key.
bool console_type(const std::string& keys);
#endif
