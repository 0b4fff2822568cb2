// The training data that the generator writes and the trainer reads: a flat sequence of
// fixed-size records, nothing before, between or after them. Files made with different
// seeds or on different machines therefore concatenate into one data set with `cat`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// One position, 32 bytes, every field little-endian:
//
//   bytes  0..7   occupied: bit n set when square n (a1 = 0 .. h8 = 63) holds a piece
//   bytes  8..23  pieces: the piece codes (0..5 white P N B R Q K, 6..11 black) of the
//                 occupied squares in rising square order, two to a byte, the first of
//                 each pair in the low four bits; unused nibbles are 0
//   bytes 24..25  score: the search score in centipawns from White's side (int16)
//   byte  26      result: the game's end from White's side, 0 lost, 1 drawn, 2 won
//   byte  27      side to move, 0 White, 1 Black
//   bytes 28..29  ply of the game at which the position arose (uint16)
//   bytes 30..31  zero, kept for later use
//
// White's side for score and result keeps a record the same whoever is to move; the
// trainer turns both to the side to move. A position with more than 32 men cannot be
// stored and is never written.
struct TrainingRecord {
  uint64_t occupied;
  uint8_t pieces[16];
  int16_t score;
  uint8_t result;
  uint8_t side;
  uint16_t ply;
  uint16_t reserved;
};

static_assert(sizeof(TrainingRecord) == 32, "records are 32 bytes in the file");

constexpr int RESULT_BLACK_WINS = 0;
constexpr int RESULT_DRAW = 1;
constexpr int RESULT_WHITE_WINS = 2;

// ---- Functions -------------------------------------------------------------

// The generator's and the trainer's random numbers, one splitmix64 step: the same on every
// machine and compiler, so that a seed fixes the games and the network.
inline uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Appends the records of the file at path, read in chunks so that a pipe serves as well as
// a file; a tail shorter than a record is left out. False when it cannot be read.
inline bool read_records(const std::string& path, std::vector<TrainingRecord>& data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  TrainingRecord buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof(TrainingRecord), 4096, f)) > 0) data.insert(data.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// False when the position has more than 32 men.
inline bool pack_record(const Position& pos, int score_white, int ply, TrainingRecord& r) {
  std::memset(&r, 0, sizeof r);
  if (popcount(pos.occupied) > 32) return false;
  r.occupied = pos.occupied;
  int i = 0;
  for (Bitboard b = pos.occupied; b; ++i) {
    const int sq = pop_lsb(b);
    r.pieces[i / 2] |= static_cast<uint8_t>(pos.board[sq] << (4 * (i & 1)));
  }
  r.score = static_cast<int16_t>(score_white);
  r.side = static_cast<uint8_t>(pos.side);
  r.ply = static_cast<uint16_t>(ply);
  return true;
}

// Calls f(piece code, square) for every man of the record.
template <typename F>
inline void for_each_piece(const TrainingRecord& r, F f) {
  int i = 0;
  for (Bitboard b = r.occupied; b; ++i) {
    const int sq = pop_lsb(b);
    f((r.pieces[i / 2] >> (4 * (i & 1))) & 15, sq);
  }
}

// The record as a FEN, so that the engine sets it up as it would any position. The record
// keeps no castling rights, en-passant square or history, so neither does a search of it.
inline std::string record_fen(const TrainingRecord& r) {
  char board[64];
  std::memset(board, 0, sizeof board);
  for_each_piece(r, [&](int piece, int sq) { board[sq] = PIECE_LETTERS[piece]; });
  char placement[FEN_PLACEMENT_SIZE];
  fen_placement(board, placement);
  std::string fen = placement;
  fen += r.side == WHITE ? " w - - 0 1" : " b - - 0 1";
  return fen;
}
