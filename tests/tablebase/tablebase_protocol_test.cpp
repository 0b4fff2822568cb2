// SyzygyPath and go through the engine binary, as a GUI sets them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "test_support.h"

namespace {

class TablebaseProtocol : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_start(e_)); }
  void TearDown() override { engine_stop(e_); }

  std::string next_line() {
    std::string line;
    EXPECT_TRUE(engine_read_line(e_, line)) << "no line from the engine";
    return line;
  }
  void quit() {
    engine_send(e_, "quit");
    EXPECT_EQ(engine_wait_exit(e_), 0);
  }

  EngineProcess e_{-1, -1, -1, ""};
};

TEST_F(TablebaseProtocol, GoInsideTheTablesPlaysTheTableMove) {
  engine_send(e_, "setoption name SyzygyPath value " + shared_path("syzygy"));
  EXPECT_EQ(next_line(), "info string Syzygy tables: 48 found in " + shared_path("syzygy") + ", up to 5 pieces");
  engine_send(e_, "position fen 8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
  engine_send(e_, "go wtime 10000 btime 10000");
  EXPECT_EQ(next_line(), "info depth 1 seldepth 1 score cp 0 nodes 1 tbhits 1 pv b7b8n");
  EXPECT_EQ(next_line(), "bestmove b7b8n");
  engine_send(e_, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  engine_send(e_, "go depth 3");
  EXPECT_EQ(next_line(), "info depth 0 score mate 0");
  EXPECT_EQ(next_line(), "bestmove 0000");
  quit();
}

TEST_F(TablebaseProtocol, WithoutTablesTheSameRootIsSearched) {
  for (const std::string& setting : {std::string(), "setoption name SyzygyPath value " + testing::TempDir()}) {
    if (!setting.empty()) {
      engine_send(e_, setting);
      EXPECT_EQ(next_line(), "info string Syzygy tables: none found in " + testing::TempDir());
    }
    engine_send(e_, "position fen 8/1P1q4/K1k5/8/8/8/8/8 w - - 0 1");
    engine_send(e_, "go depth 2");
    std::string first = next_line();
    EXPECT_EQ(first.rfind("info depth 1 ", 0), 0u) << setting << ": " << first;
    EXPECT_EQ(first.find("tbhits"), std::string::npos) << setting << ": " << first;
    EXPECT_TRUE(engine_read_until(e_, "bestmove "));
  }
  quit();
}

// A GUI resends SyzygyPath before every game: each change must replace the tables in
// force, whatever the earlier paths held, and the library must stay silent on standard
// error (GUIs show that stream to the user).
class TablebasePathChanges : public testing::Test {
 protected:
  void SetUp() override {
    no_tables_ = make_temp_dir("quorvik-no-tables-");
    only_kqvk_ = make_temp_dir("quorvik-kqvk-");
    for (const std::string& name : KQVK_FILES) {
      // Copies rather than links, which Windows grants only to administrators; the shared
      // files are read-only, and read-only copies could not be removed there.
      std::ofstream(only_kqvk_ + "/" + name, std::ios::binary)
          << std::ifstream(shared_path("syzygy/" + name), std::ios::binary).rdbuf();
      ASSERT_TRUE(std::filesystem::exists(only_kqvk_ + "/" + name));
    }
    stderr_file_ = no_tables_ + ".stderr";
    // The child inherits standard error from this process at the fork.
    int saved = dup(2);
    int fd = open(stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    bool started = engine_start(e_);
    dup2(saved, 2);
    close(saved);
    close(fd);
    ASSERT_TRUE(started);
  }
  void TearDown() override {
    engine_stop(e_);
    std::filesystem::remove_all(only_kqvk_);
    std::filesystem::remove_all(no_tables_);
    std::filesystem::remove(stderr_file_);
  }

  // Named after the process, so that test runs side by side keep apart.
  static std::string make_temp_dir(const std::string& prefix) {
    std::string path = testing::TempDir() + prefix + std::to_string(getpid());
    std::filesystem::remove_all(path);
    EXPECT_TRUE(std::filesystem::create_directory(path)) << path;
    return path;
  }

  // True when go answered from the tables at once (one info line carrying the table
  // hit), false when it searched.
  bool answered_by_table(const std::string& fen) {
    engine_send(e_, "position fen " + fen);
    // Clocked play takes the tables' move at once; a fixed depth would search the root.
    engine_send(e_, "go wtime 1000 btime 1000");
    std::vector<std::string> lines;
    EXPECT_TRUE(engine_read_until(e_, "bestmove ", &lines)) << fen;
    if (lines.size() == 2 && lines[0].find(" nodes 1 tbhits 1 ") != std::string::npos) return true;
    EXPECT_GE(lines.size(), 2u) << fen;
    return false;
  }

  std::string engine_stderr() {
    std::ifstream in(stderr_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const std::vector<std::string> KQVK_FILES{"KQvK.rtbw", "KQvK.rtbz"};
  EngineProcess e_{-1, -1, -1, ""};
  std::string no_tables_, only_kqvk_, stderr_file_;
};

TEST_F(TablebasePathChanges, EachPathAnswersFromItsOwnTablesAndNothingReachesStandardError) {
  const std::string KQRVKR = "8/8/8/3k4/8/6r1/2K1Q3/R7 w - - 0 1";
  const std::string KQVK = "8/8/8/4k3/8/8/8/4K2Q w - - 0 1";
  const std::string KRVK = "8/8/8/4k3/8/8/8/4K2R w - - 0 1";
  struct Step {
    std::string path;
    bool kqrvkr, kqvk, krvk;  // answered by the tables
  } steps[] = {
      {shared_path("syzygy"), true, true, true},
      {no_tables_, false, false, false},
      {shared_path("syzygy"), true, true, true},
      // Within its three-piece limit, but without a KRvK table: searched, not answered
      // from tables of an earlier path.
      {only_kqvk_, false, true, false},
      // The announced default and an empty value (how python-chess clears the option)
      // turn the tables off; when they are off already, nothing changes.
      {"<empty>", false, false, false},
      {shared_path("syzygy"), true, true, true},
      {"", false, false, false},
      {"", false, false, false},
  };
  for (const Step& s : steps) {
    engine_send(e_, "setoption name SyzygyPath value " + s.path);
    std::string said;
    EXPECT_TRUE(engine_read_line(e_, said));
    EXPECT_EQ(said.rfind("info string Syzygy tables", 0), 0u) << said;
    EXPECT_EQ(answered_by_table(KQRVKR), s.kqrvkr) << s.path;
    EXPECT_EQ(answered_by_table(KQVK), s.kqvk) << s.path;
    EXPECT_EQ(answered_by_table(KRVK), s.krvk) << s.path;
  }
  engine_send(e_, "quit");
  EXPECT_EQ(engine_wait_exit(e_), 0);
  EXPECT_EQ(engine_stderr(), "");
}

}  // namespace
