#include "movegen/attacks.h"

#include <cstdio>

Bitboard pawn_attacks[2][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];

MagicEntry bishop_magics[64];
MagicEntry rook_magics[64];

namespace {

// 64 * 512 and 64 * 4096 slots; the packed blocks use only the first 5,248 and 102,400.
Bitboard bishop_attack_table[32768];
Bitboard rook_attack_table[262144];

uint64_t magic_rng_state = MAGIC_SEED;

constexpr uint64_t MAX_MAGIC_TRIES = 100000000;

// Shifts that would wrap between file a and file h clear the edge file first.
constexpr Bitboard NOT_A = ~FILE_A_BB;
constexpr Bitboard NOT_H = ~FILE_H_BB;
constexpr Bitboard NOT_AB = ~(FILE_A_BB | (FILE_A_BB << 1));
constexpr Bitboard NOT_GH = ~(FILE_H_BB | (FILE_H_BB >> 1));

Bitboard knight_set(Bitboard b) {
  return ((b & NOT_H) << 17) | ((b & NOT_A) << 15) | ((b & NOT_GH) << 10) | ((b & NOT_AB) << 6) |
         ((b & NOT_A) >> 17) | ((b & NOT_H) >> 15) | ((b & NOT_AB) >> 10) | ((b & NOT_GH) >> 6);
}

Bitboard king_set(Bitboard b) {
  return ((b & NOT_H) << 9) | (b << 8) | ((b & NOT_A) << 7) | ((b & NOT_H) << 1) | ((b & NOT_A) >> 1) |
         ((b & NOT_H) >> 7) | (b >> 8) | ((b & NOT_A) >> 9);
}

Bitboard ray_walk(int sq, Bitboard occ, const int (*dirs)[2]) {
  Bitboard result = 0;
  for (int d = 0; d < 4; ++d) {
    int f = file_of(sq) + dirs[d][0], r = rank_of(sq) + dirs[d][1];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += dirs[d][0], r += dirs[d][1]) {
      Bitboard b = square_bb(make_square(f, r));
      result |= b;
      if (occ & b) break;
    }
  }
  return result;
}

// The relevant squares exclude the board edges (a blocker there changes no attack set),
// except along the slider's own line where only the far end is irrelevant.
Bitboard bishop_mask(int sq) {
  constexpr Bitboard EDGES = FILE_A_BB | FILE_H_BB | RANK_1_BB | RANK_8_BB;
  return bishop_attacks_slow(sq, 0) & ~EDGES;
}

Bitboard rook_mask(int sq) {
  Bitboard file_inner = (FILE_A_BB << file_of(sq)) & ~(RANK_1_BB | RANK_8_BB);
  Bitboard rank_inner = (RANK_1_BB << (8 * rank_of(sq))) & ~(FILE_A_BB | FILE_H_BB);
  return (file_inner | rank_inner) & ~square_bb(sq);
}

// One xorshift64* step: the state advances, the output is the state times the constant.
uint64_t magic_draw_one() {
  uint64_t x = magic_rng_state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  magic_rng_state = x;
  return x * 0x2545F4914F6CDD1DULL;
}

void init_slider(MagicEntry* entries, Bitboard* storage, Bitboard (*mask_of)(int),
                 Bitboard (*slow)(int, Bitboard)) {
  size_t offset = 0;
  for (int sq = 0; sq < 64; ++sq) {
    MagicEntry& e = entries[sq];
    e.mask = mask_of(sq);
    int bits = popcount(e.mask);
    e.shift = 64 - bits;
    e.attacks = storage + offset;
    offset += size_t(1) << bits;
    e.magic = find_magic(sq, e.mask, bits, slow);
    Bitboard subset = 0;
    do {
      e.attacks[(subset * e.magic) >> e.shift] = slow(sq, subset);
      subset = (subset - e.mask) & e.mask;  // next subset in ascending order
    } while (subset);
  }
}

}  // namespace

Bitboard bishop_attacks_slow(int sq, Bitboard occ) {
  static constexpr int DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  return ray_walk(sq, occ, DIRS);
}

Bitboard rook_attacks_slow(int sq, Bitboard occ) {
  static constexpr int DIRS[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  return ray_walk(sq, occ, DIRS);
}

uint64_t find_magic(int sq, Bitboard mask, int bits, Bitboard (*slow_attacks)(int, Bitboard)) {
  Bitboard subsets[4096], reference[4096], slots[4096];
  // Instead of clearing the slot table for every candidate, each slot remembers the try
  // that last wrote it; a slot written by an earlier try counts as empty.
  uint32_t slot_try[4096] = {};
  const int n = 1 << bits;
  Bitboard subset = 0;
  for (int i = 0; i < n; ++i) {
    subsets[i] = subset;
    reference[i] = slow_attacks(sq, subset);
    subset = (subset - mask) & mask;
  }
  const int shift = 64 - bits;
  for (uint64_t tries = 0; tries < MAX_MAGIC_TRIES; ++tries) {
    uint64_t candidate = magic_draw_one();
    candidate &= magic_draw_one();
    candidate &= magic_draw_one();
    // Products with too few high bits spread the subsets badly; reject them cheaply.
    if (popcount((candidate * mask) & 0xFF00000000000000ULL) < 6) continue;
    const uint32_t stamp = static_cast<uint32_t>(tries + 1);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
      unsigned slot = static_cast<unsigned>((candidate * subsets[i]) >> shift);
      if (slot_try[slot] != stamp) {
        slot_try[slot] = stamp;
        slots[slot] = reference[i];
      } else if (slots[slot] != reference[i]) {
        ok = false;
        break;
      }
    }
    if (ok) return candidate;
  }
  std::fprintf(stderr, "FATAL: failed to find magic for sq %d\n", sq);
  return 0;
}

void init_attack_tables() {
  for (int c = 0; c < 2; ++c)
    for (int sq = 0; sq < 64; ++sq) {
      Bitboard b = square_bb(sq);
      pawn_attacks[c][sq] = c == WHITE ? ((b & NOT_H) << 9) | ((b & NOT_A) << 7) : ((b & NOT_A) >> 9) | ((b & NOT_H) >> 7);
    }
  for (int sq = 0; sq < 64; ++sq) knight_attacks[sq] = knight_set(square_bb(sq));
  for (int sq = 0; sq < 64; ++sq) king_attacks[sq] = king_set(square_bb(sq));
  init_slider(bishop_magics, bishop_attack_table, bishop_mask, bishop_attacks_slow);
  init_slider(rook_magics, rook_attack_table, rook_mask, rook_attacks_slow);
}
