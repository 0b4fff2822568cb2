// The learned evaluation: a network of 768 piece-square inputs from each side's point of
// view, one hidden layer per side kept up to date move by move (the accumulators), a
// squared clipped activation and one output per material bucket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// The architecture. The trainer includes this header, so the two can never disagree.
constexpr int NNUE_INPUTS = 768;  // 2 colours x 6 piece types x 64 squares
constexpr int NNUE_HIDDEN = 512;  // neurons per point of view
constexpr int NNUE_BUCKETS = 8;   // output sets by the number of men on the board

// Quantisation: the activation's 1.0 is QA in the first layer's int16 values, an output
// weight's 1.0 is QB, and the output's 1.0 is NNUE_SCALE centipawns. QA = 181 is the
// largest whose square fits int16, so the kernels square the clipped activation exactly in
// 16 bits and multiply by any int16 weight in 32; that leaves the output weights the whole
// int16 range, and QB = 1024 gives the small weights of a wide layer fine steps (with 64
// most of them would round to a few values).
constexpr int NNUE_QA = 181;
constexpr int NNUE_QB = 1024;
constexpr int NNUE_SCALE = 400;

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

// The network in use: the embedded one from start-up, or the last EvalFile that loaded.
extern Network nnue_network;
// "<embedded>" or the file the network in use came from.
extern char nnue_source[4096];

// The men a move takes off and puts on: at most two of each (castling moves two men, a
// capture with promotion takes two and puts one).
struct DirtyPieces {
  int8_t removed_count;
  int8_t added_count;
  uint8_t removed_piece[2], removed_square[2];
  uint8_t added_piece[2], added_square[2];
};

// One ply's hidden layer, both points of view. An entry made by a move holds the move's
// men and is brought up to date only when its position is evaluated.
struct Accumulator {
  alignas(64) int16_t values[2][NNUE_HIDDEN];
  uint64_t key;  // the position's key, which tells a stale entry from the current one
  bool computed;
  DirtyPieces dirty;
};

// Room for every ply of a search line (null moves count) and the root.
constexpr int NNUE_STACK_SIZE = MAX_PLY + 8;

struct AccumulatorStack {
  Accumulator entries[NNUE_STACK_SIZE];
  int32_t top;
};

// The search's stack. With more search threads each would carry one of its own.
extern AccumulatorStack nnue_stack;

// True while Style is NNUE: only then does the search keep the stack.
extern bool nnue_active;

// ---- Functions -------------------------------------------------------------

// The input of piece code on square from the perspective colour's point of view: that
// side's men first, the board turned so that it plays up, as White does.
inline int nnue_feature(int perspective, int piece, int square) {
  const int own = piece_color(piece) == perspective ? 0 : 1;
  return (own * 6 + piece_type(piece)) * 64 + (perspective == WHITE ? square : square ^ 56);
}

inline int nnue_bucket(const Position& pos) { return (popcount(pos.occupied) - 2) / 4; }

// Reads a network file's bytes into net. Returns null on success, else why it was
// refused (the caller's net is then untouched).
const char* nnue_parse(const uint8_t* data, size_t size, Network& net);
// The file's bytes for net, NNUE_FILE_BYTES of them.
void nnue_serialise(const Network& net, uint8_t* out);
uint32_t nnue_checksum(const uint8_t* data, size_t size);

// The network built into the binary; false only if the build embedded a broken file.
bool nnue_load_embedded();
// The EvalFile option: "<embedded>" or a path. Prints one info string line saying what
// was loaded, or why the file was refused and which network stays in use.
void nnue_load_option(const char* value);

// Hidden layer of pos from scratch, both points of view, with the given network.
void nnue_refresh(const Network& net, const Position& pos, Accumulator& acc);
// The network's output for the side to move in centipawns, from a finished accumulator.
int nnue_output(const Network& net, const Accumulator& acc, int side, int bucket);
// The value of pos computed from scratch, without the stack.
int nnue_evaluate_full(const Position& pos);

// The search's stack. push records the move's men before make_move(pos, m) and
// commit_key stores the new key after it; pop follows unmake_move.
void nnue_push(AccumulatorStack& st, const Position& pos, Move m);
void nnue_push_null(AccumulatorStack& st, const Position& pos);
inline void nnue_commit_key(AccumulatorStack& st, uint64_t key) { st.entries[st.top].key = key; }
inline void nnue_pop(AccumulatorStack& st) { --st.top; }
// Forgets every entry, for a new network.
void nnue_reset(AccumulatorStack& st);
// The network's value of pos through the stack: the top entry when it belongs to pos
// (brought up to date from its nearest computed ancestor), else a refresh of that entry.
int nnue_evaluate(AccumulatorStack& st, const Position& pos);
