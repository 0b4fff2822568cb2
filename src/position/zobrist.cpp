#include "position/position.h"

uint64_t zobrist_piece[12][64];
uint64_t zobrist_castling[16];
uint64_t zobrist_ep[8];
uint64_t zobrist_side;

namespace {

// Marsaglia's xorshift64 (13, 7, 17): a fixed seed makes every run's keys, and so the
// key the board display prints, reproducible.
uint64_t xorshift64(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace

void init_zobrist() {
  uint64_t state = ZOBRIST_SEED;
  for (auto& piece : zobrist_piece)
    for (uint64_t& k : piece) k = xorshift64(state);
  for (uint64_t& k : zobrist_castling) k = xorshift64(state);
  for (uint64_t& k : zobrist_ep) k = xorshift64(state);
  zobrist_side = xorshift64(state);
}
