// The shared perft files: one position a line as `FEN;D<depth> <count>`.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

struct PerftFileCase {
  std::string fen;
  int depth;
  uint64_t count;
};

// A file that cannot be opened gives an empty list, not an error, so the caller has to check the
// size.
inline std::vector<PerftFileCase> read_perft_file(const char* name) {
  std::ifstream in(shared_path(std::string("data/") + name));
  std::vector<PerftFileCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    size_t semi = line.find(";D");
    if (semi == std::string::npos) continue;
    PerftFileCase c;
    c.fen = line.substr(0, semi);
    // Stepping over the two characters of ";D" leaves, say, "3 8902", read as depth 3 and count
    // 8902; anything after the count is ignored.
    std::istringstream rest(line.substr(semi + 2));
    rest >> c.depth >> c.count;
    cases.push_back(c);
  }
  return cases;
}
