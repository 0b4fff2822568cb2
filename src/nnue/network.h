// The network's parameters and their file: the record the evaluation reads, the file
// format that holds it, the checks that keep a bad file out, and the network in use (the
// one built into the binary, or the last file that loaded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "nnue/architecture.h"

// ---- Data ------------------------------------------------------------------

// The file: a 40-byte header of little-endian 32-bit fields, then the parameters.
//   magic "QVNN", format version, inputs, hidden, buckets, activation (1 = squared
//   clipped ReLU), QA, QB, scale, FNV-1a checksum of the parameter bytes
// Parameters, little-endian: the first layer's int16 weights by input then neuron, its
// int16 biases, the int16 output weights by bucket (the side to move's half, then the
// other side's), the int32 output biases by bucket.
constexpr uint32_t NNUE_MAGIC = 0x4E4E5651;  // "QVNN" read as a little-endian word
constexpr uint32_t NNUE_FORMAT_VERSION = 1;
constexpr uint32_t NNUE_ACTIVATION_SCRELU = 1;
constexpr size_t NNUE_HEADER_BYTES = 40;
constexpr size_t NNUE_PARAMETER_BYTES = size_t(NNUE_INPUTS) * NNUE_HIDDEN * 2 + size_t(NNUE_HIDDEN) * 2 +
                                        size_t(NNUE_BUCKETS) * 2 * NNUE_HIDDEN * 2 + size_t(NNUE_BUCKETS) * 4;
constexpr size_t NNUE_FILE_BYTES = NNUE_HEADER_BYTES + NNUE_PARAMETER_BYTES;

struct Network {
  alignas(64) int16_t ft_weights[NNUE_INPUTS * NNUE_HIDDEN];
  alignas(64) int16_t ft_bias[NNUE_HIDDEN];
  alignas(64) int16_t out_weights[NNUE_BUCKETS][2 * NNUE_HIDDEN];
  int32_t out_bias[NNUE_BUCKETS];
};

// The network in use: the embedded one from start-up, or the last file that loaded.
extern Network nnue_network;
// "<embedded>" or the file the network in use came from.
extern char nnue_source[4096];
// Counts the networks loaded: a search thread's stack made with an earlier one is stale.
extern uint32_t nnue_network_serial;

// ---- Functions -------------------------------------------------------------

// Reads a network file's bytes into net. Returns null on success, else why it was
// refused (the caller's net is then untouched).
const char* nnue_parse(const uint8_t* data, size_t size, Network& net);
// The file's bytes for net, NNUE_FILE_BYTES of them.
void nnue_serialise(const Network& net, uint8_t* out);
uint32_t nnue_checksum(const uint8_t* data, size_t size);

// The network built into the binary; false only if the build embedded a broken file.
bool nnue_load_embedded();
// Makes the file at path the network in use. Returns null on success, else why the file
// was refused, worded to follow "the file " ("cannot be opened", "fails its checksum");
// the network in use then stays as it was.
const char* nnue_load_file(const char* path);
