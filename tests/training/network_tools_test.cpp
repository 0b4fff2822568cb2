// The network's tools as the pipeline runs them: the data generator gives the same data
// for a seed whatever the number of workers, and the trainer's smoke run writes a network
// whose export check (the engine's output against the trainer's quantised pass) passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nnue/nnue.h"
#include "test_support.h"
#include "training_data.h"

#ifndef _WIN32

namespace {

std::vector<char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A cross-built tool runs here only through the emulator, as the engine does.
int run(const std::string& command) {
#ifdef QUORVIK_ENGINE_LAUNCHER
  const std::string launcher = quoted(QUORVIK_ENGINE_LAUNCHER) + " ";
#else
  const std::string launcher;
#endif
  return std::system((launcher + command + " 2>/dev/null").c_str());
}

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

#endif
