// A data folder's manifest: the settings that fix its data, and the size and checksum of
// every finished shard, one "key value" a line. With it a lost folder is made again, byte
// for byte, and a resumed run is checked against the data already made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selfplay.h"

// ---- Data ------------------------------------------------------------------

struct ShardEntry {
  long long positions = -1;  // -1: not finished
  uint32_t checksum = 0;
};

struct Manifest {
  DataSettings data;
  int games_per_shard = 0;
  int planned = 0;  // shards the set is to have; those finished have an entry each
  std::vector<ShardEntry> shards;
};

// ---- Functions -------------------------------------------------------------

// The file's length in records and its checksum (FNV-1a over its bytes); false when it
// cannot be read or is not a whole number of records.
bool file_checksum(const std::string& path, long long& records, uint32_t& checksum);

// Shard i's file in folder dir.
std::string shard_file(const std::string& dir, int i);

// Written beside and renamed over, so that a stop leaves the old manifest or the new one.
bool write_manifest(const std::string& dir, const Manifest& m);

// Null on success, else what is wrong with the file.
const char* read_manifest(const std::string& path, Manifest& m);

// A whole decimal number in [lo, hi], nothing after it.
bool parse_number(const char* text, long long lo, long long hi, long long& v);
