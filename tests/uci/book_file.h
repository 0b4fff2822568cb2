// Writes a one-move Polyglot book for the start position, so option and protocol tests can
// load a book without depending on an installed one.
#pragma once

#include <cstdio>
#include <string>

#include "book/book.h"
#include "test_support.h"

// Polyglot move code of e2e4: to file | to row << 3 | from file << 6 | from row << 9.
constexpr unsigned POLYGLOT_E2E4 = 4 | (3 << 3) | (4 << 6) | (1 << 9);

inline bool write_start_book(const std::string& path) {
  Position start = position_from(START_FEN);
  unsigned char rec[BOOK_RECORD_SIZE] = {};
  uint64_t key = polyglot_key(start);
  for (int i = 0; i < 8; i++) rec[i] = static_cast<unsigned char>(key >> (56 - 8 * i));
  rec[8] = static_cast<unsigned char>(POLYGLOT_E2E4 >> 8);
  rec[9] = static_cast<unsigned char>(POLYGLOT_E2E4 & 0xFF);
  rec[11] = 1;  // weight
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(rec, sizeof rec, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}
