#include "movegen/attacks.h"

#include <cstdio>
#include <cstring>
#include <utility>

Bitboard pawn_attacks[2][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];

Bitboard bishop_rays[64];
Bitboard rook_rays[64];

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

// The candidate stream. Each candidate is the AND of three outputs of the xorshift64*
// generator, so all 128 searches read one fixed sequence of states. Stepping that
// generator is a serial chain of shifts and XORs, which dominated start-up; since a step
// is a linear map over GF(2), the stream is instead produced in blocks by STREAM_LANES
// independent lanes, each started from the block's first state by a precomputed
// jump-ahead matrix. The lanes run side by side as one vector, and so does the quick test
// of the candidates; the states come out exactly as the serial generator would produce them.
constexpr int STREAM_LANES = 8;
constexpr int LANE_CANDIDATES = 128;
constexpr int BLOCK_CANDIDATES = STREAM_LANES * LANE_CANDIDATES;
constexpr int BLOCK_WORDS = BLOCK_CANDIDATES / 64;

// One value per lane. The compiler maps it onto whatever vector registers the target has.
typedef uint64_t LaneVector __attribute__((vector_size(8 * STREAM_LANES)));

struct CandidateStream {
  uint64_t jump[STREAM_LANES][64];  // column i: where bit i goes after 3 * LANE_CANDIDATES * lane steps
  // Candidate c of the block (lane c / LANE_CANDIDATES, step c % LANE_CANDIDATES) sits in
  // lane c / LANE_CANDIDATES of entry c % LANE_CANDIDATES.
  LaneVector candidates[LANE_CANDIDATES];
  LaneVector last_state[LANE_CANDIDATES];  // the state after each candidate's third advance
  uint64_t passing[BLOCK_WORDS];           // bit c: candidate c passed the quick test for screened_mask
  Bitboard screened_mask;                  // 0 until the block has been screened
  uint64_t start;                          // state the next block continues from
  int next;                                // next unread candidate of the block
};

CandidateStream stream;

inline uint64_t xorshift_step(uint64_t x) {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  return x;
}

inline void xorshift_step(LaneVector& x) {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
}

uint64_t gf2_apply(const uint64_t* cols, uint64_t x) {
  uint64_t r = 0;
  while (x) r ^= cols[pop_lsb(x)];
  return r;
}

void init_stream() {
  uint64_t lane_jump[64];
  for (int i = 0; i < 64; ++i) {
    uint64_t x = 1ULL << i;
    for (int k = 0; k < 3 * LANE_CANDIDATES; ++k) x = xorshift_step(x);
    lane_jump[i] = x;
  }
  for (int i = 0; i < 64; ++i) stream.jump[0][i] = 1ULL << i;
  for (int lane = 1; lane < STREAM_LANES; ++lane)
    for (int i = 0; i < 64; ++i) stream.jump[lane][i] = gf2_apply(lane_jump, stream.jump[lane - 1][i]);
  stream.start = magic_rng_state;
  stream.next = BLOCK_CANDIDATES;
}

void refill_stream() {
  constexpr uint64_t MUL = 0x2545F4914F6CDD1DULL;
  LaneVector x;
  for (int lane = 0; lane < STREAM_LANES; ++lane) x[lane] = gf2_apply(stream.jump[lane], stream.start);
  for (int k = 0; k < LANE_CANDIDATES; ++k) {
    xorshift_step(x);
    LaneVector product = x * MUL;
    xorshift_step(x);
    product &= x * MUL;
    xorshift_step(x);
    stream.candidates[k] = product & (x * MUL);
    stream.last_state[k] = x;
  }
  stream.start = x[STREAM_LANES - 1];
  stream.next = 0;
  stream.screened_mask = 0;
}

// Products with too few high bits spread the subsets badly, and most candidates fail
// that test: at least 6 of the top 8 bits of candidate * mask must be set.
void screen_stream(Bitboard mask) {
  LaneVector words[2] = {};
  for (int k = 0; k < LANE_CANDIDATES; ++k) {
    LaneVector t = (stream.candidates[k] * mask) >> 56;
    t = t - ((t >> 1) & 0x55);
    t = (t & 0x33) + ((t >> 2) & 0x33);
    t = (t + (t >> 4)) & 0x0F;
    // A count of 6, 7 or 8 reaches 8 with 2 added; arithmetic instead of a comparison,
    // which not every vector unit can do on 64-bit lanes.
    words[k >> 6] |= ((t + 2) >> 3) << (k & 63);
  }
  for (int lane = 0; lane < STREAM_LANES; ++lane) {
    stream.passing[2 * lane] = words[0][lane];
    stream.passing[2 * lane + 1] = words[1][lane];
  }
  stream.screened_mask = mask;
}

// The first candidate in [c, end) that passed the quick test, or end.
inline int next_passing(int c, int end) {
  while (c < end) {
    const uint64_t w = stream.passing[c >> 6] & (~0ULL << (c & 63));
    if (w) {
      const int found = (c & ~63) + lsb(w);
      return found < end ? found : end;
    }
    c = (c & ~63) + 64;
  }
  return end;
}

inline uint64_t stream_state_after(int c) {
  return stream.last_state[c % LANE_CANDIDATES][c / LANE_CANDIDATES];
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
  // A slot holds the try that last wrote it (upper bits) and a small id of the attack set
  // written (lower 12 bits): a slot written by an earlier try counts as empty, so the
  // table is never cleared per candidate, and the whole table stays in the first-level
  // cache. Equal attack sets get equal ids, so comparing ids compares the sets.
  constexpr int ID_BITS = 12;
  constexpr uint32_t MAX_STAMP = (1u << (32 - ID_BITS)) - 1;
  Bitboard subsets[4096];
  uint16_t reference[4096];
  uint32_t slots[4096] = {};
  Bitboard distinct[4096];
  uint16_t id_hash[8192];
  std::memset(id_hash, 0xFF, sizeof id_hash);
  int distinct_count = 0;
  const int n = 1 << bits;
  Bitboard subset = 0;
  for (int i = 0; i < n; ++i) {
    subsets[i] = subset;
    const Bitboard attacks = slow_attacks(sq, subset);
    unsigned h = static_cast<unsigned>((attacks * 0x9E3779B97F4A7C15ULL) >> 51);
    while (id_hash[h] != 0xFFFF && distinct[id_hash[h]] != attacks) h = (h + 1) & 8191;
    if (id_hash[h] == 0xFFFF) {
      distinct[distinct_count] = attacks;
      id_hash[h] = static_cast<uint16_t>(distinct_count++);
    }
    reference[i] = id_hash[h];
    subset = (subset - mask) & mask;
  }
  uint32_t stamp = 0;
  const int shift = 64 - bits;
  uint64_t tries = 0;
  while (tries < MAX_MAGIC_TRIES) {
    if (stream.next == BLOCK_CANDIDATES) refill_stream();
    if (stream.screened_mask != mask) screen_stream(mask);
    int end = BLOCK_CANDIDATES;
    if (static_cast<uint64_t>(end - stream.next) > MAX_MAGIC_TRIES - tries)
      end = stream.next + static_cast<int>(MAX_MAGIC_TRIES - tries);
    for (int c = next_passing(stream.next, end); c < end; c = next_passing(c + 1, end)) {
      const uint64_t candidate = stream.candidates[c % LANE_CANDIDATES][c / LANE_CANDIDATES];
      if (++stamp > MAX_STAMP) {
        std::memset(slots, 0, sizeof slots);
        stamp = 1;
      }
      const uint32_t tag = stamp << ID_BITS;
      bool ok = true;
      for (int i = 0; i < n; ++i) {
        unsigned slot = static_cast<unsigned>((candidate * subsets[i]) >> shift);
        const uint32_t v = slots[slot];
        if ((v & ~0xFFFu) != tag) {
          slots[slot] = tag | reference[i];
        } else if ((v & 0xFFFu) != reference[i]) {
          // Acceptance does not depend on the order of the subsets, so a subset that just
          // caused a rejection moves halfway to the front: such subsets tend to reject the
          // next candidates too, and the search then needs about a fifth of the tests.
          std::swap(subsets[i], subsets[i >> 1]);
          std::swap(reference[i], reference[i >> 1]);
          ok = false;
          break;
        }
      }
      if (ok) {
        stream.next = c + 1;
        magic_rng_state = stream_state_after(c);
        return candidate;
      }
    }
    tries += static_cast<uint64_t>(end - stream.next);
    stream.next = end;
    magic_rng_state = stream_state_after(end - 1);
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
  for (int sq = 0; sq < 64; ++sq) {
    bishop_rays[sq] = bishop_attacks_slow(sq, 0);
    rook_rays[sq] = rook_attacks_slow(sq, 0);
  }
  init_stream();
  init_slider(bishop_magics, bishop_attack_table, bishop_mask, bishop_attacks_slow);
  init_slider(rook_magics, rook_attack_table, rook_mask, rook_attacks_slow);
}
