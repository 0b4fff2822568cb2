/*
 * Turns a Manifest into text and back, and measures shard files so that their contents can be
 * compared with what the manifest records. Writing formats the whole text in memory, then puts it
 * in a temporary file that takes the manifest's name only once complete. Reading goes line by line
 * into the caller's Manifest and stops at the first fault, returned as a phrase to follow the
 * file's name in a message. A shard's number is its index in the vector, and a negative position
 * count marks it unfinished on both sides.
 */
#include "data_manifest.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* MANIFEST_MAGIC = "quorvik-data 1";

// The manifest's text: one "key value" a line, the shards last, in order.
std::string manifest_text(const Manifest& m) {
  std::string t = std::string(MANIFEST_MAGIC) + "\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "seed %" PRIu64 "\nshards %d\ngames-per-shard %d\nnodes %d\nsoft-nodes %d\nverify-nodes %d\nstyle %s\n"
                "network %08x\ntablebase-pieces %d\nbench %" PRIu64 "\n",
                m.data.seed, m.planned, m.games_per_shard, m.data.nodes, m.data.soft_nodes, m.data.verify_nodes,
                m.data.style.c_str(), m.data.network, m.data.tb_pieces, m.data.bench);
  t += line;
  for (size_t i = 0; i < m.shards.size(); ++i) {
    // Unfinished shards get no line, but the others keep their index: with 0 and 2 finished, the
    // text names 0 and 2, and reading it back leaves 1 at -1.
    if (m.shards[i].positions < 0) continue;
    std::snprintf(line, sizeof line, "shard %zu positions %lld checksum %08x\n", i, m.shards[i].positions,
                  m.shards[i].checksum);
    t += line;
  }
  return t;
}


}  // namespace

bool file_checksum(const std::string& path, long long& records, uint32_t& checksum) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> buf(1 << 20);
  uint32_t h = 2166136261u;
  long long bytes = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    // h carries over from one buffer to the next, so the buffer's size has no effect on the
    // checksum; the product wraps at 32 bits.
    for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 16777619u;
    bytes += static_cast<long long>(n);
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must be
  // asked before the file is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  records = bytes / static_cast<long long>(sizeof(TrainingRecord));
  checksum = h;
  return ok && bytes % static_cast<long long>(sizeof(TrainingRecord)) == 0;
}

std::string shard_file(const std::string& dir, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "shard-%04d.bin", i);
  return dir + "/" + name;
}

bool write_manifest(const std::string& dir, const Manifest& m) {
  const std::string path = dir + "/manifest.txt", tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return false;
  const std::string t = manifest_text(m);
  const bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
  // fclose comes first because it flushes buffered text and can still fail; the rename runs only
  // after both succeed.
  return std::fclose(f) == 0 && ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool parse_number(const char* text, long long lo, long long hi, long long& v) {
  // strtoull itself would skip spaces and accept a sign, turning "-1" into a huge value, so the
  // first character must be a digit.
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(text, &end, 10);
  // The upper bound is tested unsigned, before the cast, so a value above INT64_MAX cannot pass as
  // a negative one. This needs hi to be non-negative.
  if (errno || *end || n > static_cast<unsigned long long>(hi) || static_cast<long long>(n) < lo) return false;
  v = static_cast<long long>(n);
  return true;
}

// Keys absent from the file leave their fields in m as they were, and a failure can leave m partly
// filled.
const char* read_manifest(const std::string& path, Manifest& m) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "cannot be read";
  char line[256];
  bool magic = false;
  const char* why = nullptr;
  while (!why && std::fgets(line, sizeof line, f)) {
    char key[32], text[64];
    unsigned long long a;
    long long positions;
    unsigned checksum;
    size_t shard;
    if (line[0] == '#' || line[0] == '\n') continue;
    if (!magic) {
      magic = std::strncmp(line, MANIFEST_MAGIC, std::strlen(MANIFEST_MAGIC)) == 0;
      if (!magic) why = "is not a data manifest of this generator";
      continue;
    }
    // Tried before the general form, which would also match a shard line, as key "shard", and
    // reject it as unknown.
    if (std::sscanf(line, "shard %zu positions %lld checksum %x", &shard, &positions, &checksum) == 3) {
      if (shard > 1000000 || positions < 0) {
        why = "has a bad shard line";
        break;
      }
      // A first line for shard 5 makes six entries, with 0 to 4 still unfinished.
      if (m.shards.size() <= shard) m.shards.resize(shard + 1);
      m.shards[shard].positions = positions;
      m.shards[shard].checksum = checksum;
    } else if (std::sscanf(line, "%31s %63s", key, text) == 2) {
      const std::string k = key;
      a = std::strtoull(text, nullptr, k == "network" ? 16 : 10);
      if (k == "seed") m.data.seed = a;
      else if (k == "shards") m.planned = static_cast<int>(a);
      else if (k == "games-per-shard") m.games_per_shard = static_cast<int>(a);
      else if (k == "nodes") m.data.nodes = static_cast<int>(a);
      else if (k == "soft-nodes") m.data.soft_nodes = static_cast<int>(a);
      else if (k == "verify-nodes") m.data.verify_nodes = static_cast<int>(a);
      else if (k == "style") m.data.style = text;
      else if (k == "network") m.data.network = static_cast<uint32_t>(a);
      else if (k == "tablebase-pieces") m.data.tb_pieces = static_cast<int>(a);
      else if (k == "bench") {
        // Read as missing, a damaged signature would let another search's games in.
        long long n;
        if (!parse_number(text, 1, INT64_MAX, n))
          why = "has a bad bench line";
        else
          m.data.bench = static_cast<uint64_t>(n);
      } else why = "has an unknown line";
    } else {
      why = "has an unreadable line";
    }
  }
  std::fclose(f);
  if (!why && !magic) why = "is empty";
  if (!why && m.games_per_shard <= 0) why = "names no games-per-shard";
  return why;
}
