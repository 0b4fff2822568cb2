// The network's tools as the pipeline runs them: the data generator gives the same data
// for a seed whatever the number of workers, keeps a data folder that resumes a stopped
// shard and comes back from its manifest byte for byte, re-scores data alike on any
// number of workers and refuses bad values; the trainer's smoke run writes a network
// whose export check (the engine's output against the trainer's quantised pass) passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "nnue/nnue.h"
#include "test_support.h"
#include "training_data.h"

#ifndef _WIN32

#include <sys/wait.h>

namespace {

std::vector<char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A cross-built tool runs here only through the emulator, as the engine does.
int run(const std::string& command, const std::string& errors_to = "/dev/null") {
#ifdef QUORVIK_ENGINE_LAUNCHER
  const std::string launcher = quoted(QUORVIK_ENGINE_LAUNCHER) + " ";
#else
  const std::string launcher;
#endif
  const int status = std::system((launcher + command + " 2>" + quoted(errors_to)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text_of(const std::string& path) {
  const std::vector<char> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The status of command, with what it wrote to stderr.
int run_capturing(const std::string& command, std::string& errors) {
  const std::string log = testing::TempDir() + "quorvik-datagen-stderr.txt";
  const int status = run(command, log);
  errors = text_of(log);
  std::remove(log.c_str());
  return status;
}

// The search's signature as the engine binary of this build prints it.
std::string engine_bench_nodes() {
#ifdef QUORVIK_ENGINE_LAUNCHER
  const std::string launcher = quoted(QUORVIK_ENGINE_LAUNCHER) + " ";
#else
  const std::string launcher;
#endif
  FILE* p = popen((launcher + quoted(QUORVIK_BINARY) + " bench 2>/dev/null").c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  const size_t at = out.find("Nodes   : ");
  return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
}

// Files and folders are handled here, not through run: under the emulator only the tools
// themselves are run, and a host command such as mkdir would not start.
void remove_all(std::initializer_list<std::string> paths) {
  std::error_code ignored;  // what is not there needs no removing
  for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::string DATAGEN = quoted(QUORVIK_DATAGEN);

}  // namespace

TEST(NetworkTools, SameSeedSameDataAndTheTrainerSmokeRun) {
  engine_setup();
  const std::string dir = testing::TempDir();
  const std::string one = dir + "quorvik-data-1.bin", two = dir + "quorvik-data-2.bin", net = dir + "quorvik-smoke.nnue";
  const std::string gen = quoted(QUORVIK_DATAGEN) + " --games 6 --seed 5 --nodes 400 --out ";
  ASSERT_EQ(run(gen + quoted(one) + " --workers 1"), 0);
  ASSERT_EQ(run(gen + quoted(two) + " --workers 3"), 0);
  const std::vector<char> a = read_bytes(one), b = read_bytes(two);
  ASSERT_GT(a.size(), 0u);
  ASSERT_EQ(a.size() % sizeof(TrainingRecord), 0u);
  EXPECT_TRUE(a == b);

  // Every record a position with both kings, its side to move, a score and a result.
  for (size_t i = 0; i < a.size() / sizeof(TrainingRecord); ++i) {
    TrainingRecord r;
    std::memcpy(&r, a.data() + i * sizeof r, sizeof r);
    int kings = 0;
    for_each_piece(r, [&](int piece, int) { kings += piece_type(piece) == KING; });
    EXPECT_EQ(kings, 2);
    EXPECT_LE(r.result, RESULT_WHITE_WINS);
    EXPECT_LE(r.side, 1);
  }

  ASSERT_EQ(run(quoted(QUORVIK_TRAINER) + " --epochs 1 --max-batches 1 --threads 2 --out " + quoted(net) + " " + quoted(one)), 0);
  const std::vector<char> file = read_bytes(net);
  static Network loaded;
  EXPECT_EQ(nnue_parse(reinterpret_cast<const uint8_t*>(file.data()), file.size(), loaded), nullptr);
  for (const std::string& f : {one, two, net}) std::remove(f.c_str());
}

// Shard i of a folder is the file of seed 5 + i. A stopped shard keeps the games its parts
// finished (one here is marked, so that a replay would show) and loses the unit cut short;
// the folder made again from its manifest alone is the same byte for byte.
TEST(NetworkTools, DataFolderResumesAStoppedShardAndComesBackFromItsManifest) {
  const std::string dir = testing::TempDir() + "quorvik-data-folder";
  const std::string again = dir + "-again", game0 = dir + "-game0.bin", seed6 = dir + "-seed6.bin";
  remove_all({dir, again});
  const std::string settings = " --seed 5 --nodes 400 --games-per-shard 3 --shards 2";
  ASSERT_EQ(run(DATAGEN + " --out " + quoted(game0) + " --games 1 --seed 5 --nodes 400"), 0);
  ASSERT_EQ(run(DATAGEN + " --out " + quoted(seed6) + " --games 3 --seed 6 --nodes 400"), 0);

  // What a run stopped in the middle of shard 0 leaves: game 0 finished, then half a unit.
  std::vector<char> g = read_bytes(game0);
  ASSERT_GT(g.size(), 0u);
  for (size_t i = 28; i < g.size(); i += sizeof(TrainingRecord)) g[i] = 0x7f;  // the ply's low byte
  const uint32_t header[2] = {0, static_cast<uint32_t>(g.size() / sizeof(TrainingRecord))};
  std::string part(reinterpret_cast<const char*>(header), sizeof header);
  part.append(g.data(), g.size());
  part.append("\x01\x00\x00\x00\x09", 5);
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  write_bytes(dir + "/shard-0000.bin.part0", part);

  ASSERT_EQ(run(DATAGEN + " --dir " + quoted(dir) + settings + " --workers 2"), 0);
  const std::vector<char> shard0 = read_bytes(dir + "/shard-0000.bin");
  ASSERT_GE(shard0.size(), g.size());
  EXPECT_TRUE(std::equal(g.begin(), g.end(), shard0.begin())) << "the finished game was played again";
  EXPECT_TRUE(read_bytes(dir + "/shard-0001.bin") == read_bytes(seed6));

  // The same settings again find the folder complete; other settings are refused.
  EXPECT_EQ(run(DATAGEN + " --dir " + quoted(dir) + settings), 0);
  EXPECT_EQ(run(DATAGEN + " --dir " + quoted(dir) + " --seed 9"), 2);

  // A lost shard is made again and must match its recorded checksum: played anew, the
  // marked game comes back unmarked, and the generator says the data is not the manifest's.
  std::remove((dir + "/shard-0000.bin").c_str());
  EXPECT_EQ(run(DATAGEN + " --dir " + quoted(dir)), 1);
  remove_all({dir, again});

  // Unmarked, the data comes back byte for byte in a new folder from the manifest alone.
  ASSERT_EQ(run(DATAGEN + " --dir " + quoted(dir) + settings + " --workers 3"), 0);
  ASSERT_EQ(run(DATAGEN + " --dir " + quoted(again) + " --manifest " + quoted(dir + "/manifest.txt") + " --workers 1"), 0);
  for (const char* f : {"/manifest.txt", "/shard-0000.bin", "/shard-0001.bin"})
    EXPECT_TRUE(read_bytes(dir + f) == read_bytes(again + f)) << f;
  remove_all({dir, again, game0, seed6});
}

// The manifest names the search that made its games by the build's bench node count. A
// resume by a search of another count is refused before any game, with both counts; the
// same count resumes; a manifest from before the line resumes with a warning and records
// the count from then on.
TEST(NetworkTools, DataFolderNamesTheSearchThatMadeItsGames) {
  const std::string dir = testing::TempDir() + "quorvik-data-search";
  const std::string manifest = dir + "/manifest.txt";
  remove_all({dir});
  const std::string bench = engine_bench_nodes();
  ASSERT_FALSE(bench.empty());
  ASSERT_EQ(run(DATAGEN + " --dir " + quoted(dir) + " --seed 7 --nodes 300 --games-per-shard 2 --shards 1"), 0);
  const std::string line = "\nbench " + bench + "\n";
  const std::string written = text_of(manifest);
  const size_t at = written.find(line);
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_LT(at, written.find("\nshard 0 ")) << "the bench line stands with the settings";

  struct Case {
    std::string bench_line;
    int status;
    std::vector<std::string> said;  // what stderr must hold
  };
  const std::string other = std::to_string(std::stoull(bench) + 1);
  const Case cases[] = {
      {"bench " + other + "\n", 2, {other, bench, "would differ"}},
      {"bench 12abc\n", 2, {"bad bench line"}},
      {"", 0, {"names no search", bench}},
      {"bench " + bench + "\n", 0, {}},
  };
  int shards = 1;
  for (const Case& c : cases) {
    // The folder's manifest as it stands, with the case's bench line in place of its own.
    std::string text = text_of(manifest);
    const size_t old = text.find("\nbench ");
    if (old != std::string::npos) text.erase(old + 1, text.find('\n', old + 1) - old);
    const size_t tables = text.find('\n', text.find("\ntablebase-pieces ") + 1);
    write_bytes(manifest, text.insert(tables + 1, c.bench_line));
    const std::string next = dir + "/shard-000" + std::to_string(shards) + ".bin";
    std::string errors;
    EXPECT_EQ(run_capturing(DATAGEN + " --dir " + quoted(dir) + " --shards " + std::to_string(shards + 1), errors),
              c.status)
        << c.bench_line << errors;
    for (const std::string& s : c.said) EXPECT_NE(errors.find(s), std::string::npos) << c.bench_line << errors;
    EXPECT_EQ(std::filesystem::exists(next), c.status == 0) << c.bench_line;
    if (c.status != 0) {
      EXPECT_FALSE(std::filesystem::exists(next + ".part0")) << c.bench_line << ": a game was played";
      continue;
    }
    ++shards;
    // Resumed, the manifest names this build's search, the old one too from now on.
    EXPECT_NE(text_of(manifest).find(line), std::string::npos) << c.bench_line;
  }
  remove_all({dir});
}

TEST(NetworkTools, RescoringIsTheSameOnAnyNumberOfWorkersAndKeepsTheResults) {
  const std::string dir = testing::TempDir();
  const std::string in = dir + "quorvik-rescore-in.bin", one = dir + "quorvik-rescore-1.bin",
                    three = dir + "quorvik-rescore-3.bin";
  ASSERT_EQ(run(DATAGEN + " --out " + quoted(in) + " --games 4 --seed 3 --nodes 400"), 0);
  const std::string rescore = DATAGEN + " --rescore " + quoted(in) + " --nodes 300 --out ";
  ASSERT_EQ(run(rescore + quoted(one) + " --workers 1"), 0);
  ASSERT_EQ(run(rescore + quoted(three) + " --workers 3"), 0);
  const std::vector<char> a = read_bytes(in), b = read_bytes(one);
  ASSERT_GT(b.size(), 0u);
  EXPECT_TRUE(b == read_bytes(three));
  // Each re-scored record is one of the input's positions with its game's result.
  size_t found = 0;
  for (size_t i = 0; i < b.size(); i += sizeof(TrainingRecord))
    for (size_t j = 0; j < a.size(); j += sizeof(TrainingRecord))
      if (std::memcmp(&b[i], &a[j], 24) == 0 && b[i + 26] == a[j + 26] && b[i + 27] == a[j + 27]) {
        ++found;
        break;
      }
  EXPECT_EQ(found, b.size() / sizeof(TrainingRecord));
  for (const std::string& f : {in, one, three}) std::remove(f.c_str());
}

// Each bad value stops the generator with status 2 before any game: none would have the
// settings asked for (a broken network would leave every worker on the embedded one).
TEST(NetworkTools, BadValuesStopTheGeneratorBeforeAnyGame) {
  const std::string dir = testing::TempDir();
  const std::string out = dir + "quorvik-refused.bin", broken = dir + "quorvik-broken.nnue";
  std::vector<char> net = read_bytes(std::string(QUORVIK_SOURCE_DIR) + "/src/nnue/quorvik.nnue");
  net[NNUE_HEADER_BYTES + 7] ^= 1;
  write_bytes(broken, std::string(net.data(), net.size()));
  const char* cases[] = {
      "--games abc", "--games 4 --nodes 1k", "--games 4 --style Bogus", "--games 4 --workers 0",
      "--games 4 --style NNUE --evalfile /no/such.nnue", "--games 4 --nodes 10 --soft-nodes 10",
  };
  for (const char* c : cases) EXPECT_EQ(run(DATAGEN + " --out " + quoted(out) + " " + c), 2) << c;
  EXPECT_EQ(run(DATAGEN + " --out " + quoted(out) + " --games 4 --style NNUE --evalfile " + quoted(broken)), 2);
  EXPECT_NE(std::ifstream(out).good(), true) << "a refused run wrote data";
  std::remove(broken.c_str());
}

// Asking for the help is not a mistake: it goes to standard output with status 0.
TEST(NetworkTools, HelpIsNotAnError) {
  for (const std::string& tool : {DATAGEN, quoted(QUORVIK_TRAINER)}) {
    EXPECT_EQ(run(tool + " --help >/dev/null"), 0) << tool;
    EXPECT_EQ(run(tool + " --out"), 2) << tool;
  }
}

#endif
