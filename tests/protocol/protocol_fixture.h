// A fixture that runs the engine binary as a GUI does, with the line helpers the protocol
// tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "test_support.h"

// QUORVIK_TEST_THREADS=n runs every protocol test against an engine that searches on n
// threads, as a GUI that sets the option first would have it; unset, on one.
inline int protocol_test_threads() {
  const char* n = std::getenv("QUORVIK_TEST_THREADS");
  return n ? std::atoi(n) : 1;
}

class Protocol : public ::testing::Test {
 protected:
  void SetUp() override { engine_setup(); }
  void TearDown() override { engine_stop(engine_); }

  void start(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(engine_start(engine_, args));
    if (args.empty() && protocol_test_threads() > 1)
      send("setoption name Threads value " + std::to_string(protocol_test_threads()));
  }
  void send(const std::string& line) { engine_send(engine_, line); }

  std::string next_line() {
    std::string line;
    EXPECT_TRUE(engine_read_line(engine_, line)) << "no line from the engine";
    return line;
  }

  // Lines up to and including the first that begins with prefix.
  std::vector<std::string> until(const std::string& prefix) {
    std::vector<std::string> seen;
    EXPECT_TRUE(engine_read_until(engine_, prefix, &seen)) << "waiting for " << prefix;
    return seen;
  }

  std::string bestmove_text() {
    std::vector<std::string> lines = until("bestmove ");
    return lines.empty() ? "" : lines.back().substr(9, lines.back().find(' ', 9) - 9);
  }

  // isready is answered at once during a search that no stop has ended: no bestmove may
  // come before its readyok. Returns the lines up to it.
  std::vector<std::string> expect_no_bestmove_yet() {
    send("isready");
    std::vector<std::string> lines = until("readyok");
    for (const std::string& l : lines) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "bestmove too early";
    return lines;
  }

  void expect_clean_exit() { EXPECT_EQ(engine_wait_exit(engine_), 0); }

  void quit() {
    send("quit");
    expect_clean_exit();
  }

  EngineProcess engine_{-1, -1, -1, ""};
};

// The info lines of finished lines; the currmove lines of a long search left out.
inline std::vector<std::string> info_lines_of(const std::vector<std::string>& lines) {
  std::vector<std::string> info;
  for (const std::string& l : lines)
    if (l.rfind("info ", 0) == 0 && l.find(" currmove ") == std::string::npos) info.push_back(l);
  return info;
}

// The text after " word " in an info line, up to the next blank ("" when absent).
inline std::string info_field(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return "";
  const size_t begin = at + word.size() + 2;
  return line.substr(begin, line.find(' ', begin) - begin);
}
