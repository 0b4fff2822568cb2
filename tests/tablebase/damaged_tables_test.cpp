// A partly downloaded or damaged table set, as users have them: a table that cannot be
// trusted counts as missing, with one info string naming it, and the engine goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "protocol/engine_process.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const std::vector<char>& bytes) {
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool legal_in(const char* fen, const std::string& move) {
  static Position pos;
  pos = position_from(fen);
  MoveList legal;
  generate_legal_moves(pos, legal);
  for (int i = 0; i < legal.count; i++)
    if (move == move_to_uci(legal.moves[i])) return true;
  return false;
}

class DamagedTables : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           (std::string("quorvik damaged tables ") + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ignored;  // what an earlier run left, made by this test as here
    fs::remove_all(dir_, ignored);
    fs::create_directories(dir_);
    // The copies take the shared tables' read-only mode, and Windows deletes no read-only
    // file: each copy is made writable, so the folder can go at the end.
    for (const auto& entry : fs::directory_iterator(shared_path("syzygy"))) {
      const fs::path copy = dir_ / entry.path().filename();
      fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
      fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    }
  }
  void TearDown() override {
    engine_stop(e_);
    std::error_code ignored;  // a folder left behind in the temporary space fails nothing
    fs::remove_all(dir_, ignored);
  }

  // Starts an engine, sets the path, searches the position twice and checks every answer
  // until the engine has quit; returns the engine's lines.
  std::vector<std::string> search_twice(const char* fen) {
    std::vector<std::string> lines;
    EXPECT_TRUE(engine_start(e_));
    engine_send(e_, "setoption name SyzygyPath value " + dir_.string());
    engine_send(e_, std::string("position fen ") + fen);
    for (int i = 0; i < 2; i++) {
      engine_send(e_, SANITIZED_BUILD ? "go depth 6" : "go depth 10");
      EXPECT_TRUE(engine_read_until(e_, "bestmove ", &lines));
      const std::string& last = lines.back();
      EXPECT_TRUE(legal_in(fen, last.substr(9, last.find(' ', 9) - 9))) << last;
    }
    engine_send(e_, "isready");
    EXPECT_TRUE(engine_read_until(e_, "readyok", &lines));
    engine_send(e_, "quit");
    EXPECT_EQ(engine_wait_exit(e_), 0);
    return lines;
  }

  fs::path dir_;
  EngineProcess e_{-1, -1, -1, ""};
};

int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

constexpr const char* KQRVKR = "7r/8/8/3k4/8/8/1QR5/4K3 w - - 0 1";

// The prober read past its file in one case (a heap overflow under the sanitizer, a
// segmentation fault without) and looped for ever in the other, deaf to stop and quit.
TEST_F(DamagedTables, FilledTableCountsAsMissingWithOneInfoString) {
  for (const char fill : {'\xff', '\0'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(fill)));
    const fs::path table = dir_ / "KQRvKR.rtbw";
    std::vector<char> bytes = read_file(table);
    std::fill(bytes.begin() + 4, bytes.end(), fill);  // the magic number stays
    write_file(table, bytes);
    const std::vector<std::string> lines = search_twice(KQRVKR);
    EXPECT_EQ(count_starting(lines, "info string Syzygy table KQRvKR.rtbw is damaged"), 1);
  }
}

// One flag bit cleared made a two-sided table read as one-sided: the first probe with the
// other side to move followed a decoder that was never set, and the engine died.
TEST_F(DamagedTables, OneSidedHeaderOfTwoSidedTableCountsAsMissing) {
  const fs::path table = dir_ / "KQRvKR.rtbw";
  std::vector<char> bytes = read_file(table);
  bytes[4] = static_cast<char>(bytes[4] & ~1);
  write_file(table, bytes);
  for (const char* fen : {KQRVKR, "7r/8/8/3k4/8/8/1QR5/4K3 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    const std::vector<std::string> lines = search_twice(fen);
    EXPECT_EQ(count_starting(lines, "info string Syzygy table KQRvKR.rtbw is damaged"), 1);
  }
}

// The decoder reads a word ahead of what it needs; at the end of a sound table's last block
// that word lies past the data, and the bound on it once made KQvKP count as damaged here.
TEST_F(DamagedTables, SoundTableReadToItsLastBlockIsNotDamaged) {
  const std::vector<std::string> lines = search_twice("k7/5p2/8/8/3K4/7Q/8/8 w - - 0 1");
  EXPECT_EQ(count_starting(lines, "info string Syzygy table"), 1);  // the summary line only
}

// Bit flips anywhere in the header, the symbol tree, the index or the blocks: whatever
// the prober still reads, it must never read outside the file nor loop.
TEST_F(DamagedTables, ScatteredBitFlipsNeitherCrashNorHang) {
  uint64_t seed = 0x9e3779b97f4a7c15ULL;
  auto next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const std::vector<char> wdl = read_file(dir_ / "KQRvKR.rtbw"), dtz = read_file(dir_ / "KQRvKR.rtbz");
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    for (const auto& [name, original] : {std::pair{"KQRvKR.rtbw", &wdl}, std::pair{"KQRvKR.rtbz", &dtz}}) {
      std::vector<char> bytes = *original;
      // The first rounds hit the header and tree, the later ones anywhere.
      const size_t span = round < 2 ? 4096 : bytes.size() - 4;
      for (int flip = 0; flip < 40; flip++) bytes[4 + next() % span] ^= static_cast<char>(1 << (next() % 8));
      write_file(dir_ / name, bytes);
    }
    search_twice(KQRVKR);
  }
}

// A download cut short leaves many incomplete files; the prober once printed a line for
// each on both streams. One line sums them up, and the complete tables still answer.
TEST_F(DamagedTables, IncompleteFilesGiveOneSummaryLine) {
  for (const char* name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KQRvKR.rtbz"})
    fs::resize_file(dir_ / name, fs::file_size(dir_ / name) - 64 - 8);
  ASSERT_TRUE(engine_start(e_));
  engine_send(e_, "setoption name SyzygyPath value " + dir_.string());
  std::vector<std::string> lines;
  engine_send(e_, "isready");
  ASSERT_TRUE(engine_read_until(e_, "readyok", &lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("info string Syzygy tables: 46 found in", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("info string Syzygy tables: 4 incomplete files skipped", 0), 0u) << lines[1];
  engine_send(e_, "quit");
  EXPECT_EQ(engine_wait_exit(e_), 0);
}

// A long list of folders once lost those past 4095 bytes, and its tail ran as a command.
TEST_F(DamagedTables, LongPathListKeepsEveryFolder) {
  std::string list;
  for (int i = 0; i < 299; i++) {
    const fs::path empty = dir_ / ("an empty folder of the list " + std::to_string(i));
    fs::create_directory(empty);
    list += empty.string() + PATH_LIST_SEPARATOR;
  }
  list += shared_path("syzygy") + "  ";  // the last one, with blanks after it
  ASSERT_GT(list.size(), 4096u * 4);
  ASSERT_TRUE(engine_start(e_));
  engine_send(e_, "setoption name SyzygyPath value " + list);
  std::string said;
  ASSERT_TRUE(engine_read_line(e_, said));
  EXPECT_EQ(said.rfind("info string Syzygy tables: 48 found in", 0), 0u) << said.substr(0, 80);
  EXPECT_NE(said.find(shared_path("syzygy") + ", up to 5 pieces"), std::string::npos);
  // Named twice, a folder counts once.
  engine_send(e_, "setoption name SyzygyPath value " + shared_path("syzygy") + PATH_LIST_SEPARATOR +
                      shared_path("syzygy"));
  ASSERT_TRUE(engine_read_line(e_, said));
  EXPECT_EQ(said.rfind("info string Syzygy tables: 48 found in", 0), 0u) << said;
  engine_send(e_, "quit");
  EXPECT_EQ(engine_wait_exit(e_), 0);
}

}  // namespace
