// The network file: reading and checking it, writing it, and the network built into the
// binary.
#include <cstdio>
#include <vector>

#include "nnue/network.h"
#include "platform/platform.h"

// The embedded file's bytes, generated at build time from the repository's network file.
extern const unsigned char quorvik_embedded_network[];
extern const size_t quorvik_embedded_network_size;

Network nnue_network;
char nnue_source[4096] = "<embedded>";
uint32_t nnue_network_serial = 0;

namespace {

uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

const uint8_t* read_i16s(const uint8_t* p, int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i, p += 2) out[i] = static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
  return p;
}

uint8_t* write_i16s(uint8_t* p, const int16_t* in, size_t n) {
  for (size_t i = 0; i < n; ++i, p += 2) {
    const uint16_t v = static_cast<uint16_t>(in[i]);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  return p;
}

// The header as this build expects it; only the checksum differs from file to file.
const uint32_t EXPECTED_HEADER[9] = {
    NNUE_MAGIC, NNUE_FORMAT_VERSION, NNUE_INPUTS, NNUE_HIDDEN,         NNUE_BUCKETS,
    NNUE_ACTIVATION_SCRELU, NNUE_QA, NNUE_QB, NNUE_SCALE,
};

bool read_file(const char* path, std::vector<uint8_t>& bytes, const char*& why) {
  if (!is_regular_file(path)) {
    why = "is no regular file";
    return false;
  }
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    why = "cannot be opened";
    return false;
  }
  // One byte past the expected size is enough to tell a file that is too long.
  bytes.resize(NNUE_FILE_BYTES + 1);
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    why = "cannot be read";
    return false;
  }
  bytes.resize(n);
  return true;
}

}  // namespace

uint32_t nnue_checksum(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

const char* nnue_parse(const uint8_t* data, size_t size, Network& net) {
  if (size < NNUE_HEADER_BYTES) return "is too short for a network header";
  if (read_u32(data) != NNUE_MAGIC) return "is not a Quorvik network (wrong magic)";
  if (read_u32(data + 4) != NNUE_FORMAT_VERSION) return "has another format version";
  for (int i = 2; i < 9; ++i)
    if (read_u32(data + 4 * i) != EXPECTED_HEADER[i]) return "is a network of another architecture";
  if (size < NNUE_FILE_BYTES) return "is truncated";
  if (size > NNUE_FILE_BYTES) return "is longer than a network of this architecture";
  const uint8_t* p = data + NNUE_HEADER_BYTES;
  if (nnue_checksum(p, NNUE_PARAMETER_BYTES) != read_u32(data + 36)) return "fails its checksum";

  // Every check is passed before the first parameter is written, so that a refused file
  // leaves net as it was without a scratch copy that two callers would share.
  p = read_i16s(p, net.ft_weights, size_t(NNUE_INPUTS) * NNUE_HIDDEN);
  p = read_i16s(p, net.ft_bias, NNUE_HIDDEN);
  p = read_i16s(p, &net.out_weights[0][0], size_t(NNUE_BUCKETS) * 2 * NNUE_HIDDEN);
  for (int b = 0; b < NNUE_BUCKETS; ++b, p += 4) net.out_bias[b] = static_cast<int32_t>(read_u32(p));
  return nullptr;
}

void nnue_serialise(const Network& net, uint8_t* out) {
  for (int i = 0; i < 9; ++i) write_u32(out + 4 * i, EXPECTED_HEADER[i]);
  uint8_t* p = out + NNUE_HEADER_BYTES;
  p = write_i16s(p, net.ft_weights, size_t(NNUE_INPUTS) * NNUE_HIDDEN);
  p = write_i16s(p, net.ft_bias, NNUE_HIDDEN);
  p = write_i16s(p, &net.out_weights[0][0], size_t(NNUE_BUCKETS) * 2 * NNUE_HIDDEN);
  for (int b = 0; b < NNUE_BUCKETS; ++b, p += 4) write_u32(p, static_cast<uint32_t>(net.out_bias[b]));
  write_u32(out + 36, nnue_checksum(out + NNUE_HEADER_BYTES, NNUE_PARAMETER_BYTES));
}

bool nnue_load_embedded() {
  if (nnue_parse(quorvik_embedded_network, quorvik_embedded_network_size, nnue_network)) return false;
  std::snprintf(nnue_source, sizeof nnue_source, "<embedded>");
  ++nnue_network_serial;
  return true;
}

const char* nnue_load_file(const char* path) {
  std::vector<uint8_t> bytes;
  const char* why = nullptr;
  if (read_file(path, bytes, why)) why = nnue_parse(bytes.data(), bytes.size(), nnue_network);
  if (why) return why;
  std::snprintf(nnue_source, sizeof nnue_source, "%s", path);
  ++nnue_network_serial;
  return nullptr;
}
