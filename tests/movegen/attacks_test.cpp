/*
 * Checks the precomputed attack sets from their layout up to their use. The first tests pin the
 * sizes, packing and constants of the magic tables, the next compares each lookup with a slow ray
 * walk, and the rest probe single squares, board edges and the attack queries built on these sets.
 * Squares count from a1 = 0 along the ranks to h8 = 63.
 */
#include <gtest/gtest.h>

#include "movegen/attacks.h"
#include "test_support.h"

TEST(Attacks, MaskSizesAndPackedBlocks) {
  engine_setup();
  auto bits = [](const MagicEntry& e) { return popcount(e.mask); };
  // The mask leaves out the last square of a ray, since a blocker there cannot change the result:
  // from a1 it holds b2 to g7, six squares.
  EXPECT_EQ(bits(bishop_magics[0]), 6);
  EXPECT_EQ(bits(bishop_magics[1]), 5);
  EXPECT_EQ(bits(bishop_magics[27]), 9);
  EXPECT_EQ(bits(rook_magics[0]), 12);
  EXPECT_EQ(bits(rook_magics[1]), 11);
  EXPECT_EQ(bits(rook_magics[27]), 10);
  size_t bishop_slots = 0, rook_slots = 0;
  for (int sq = 0; sq < 64; ++sq) {
    // Blocks must lie end to end in square order: a1's six bishop bits take 64 slots, so b1's
    // block starts at offset 64.
    EXPECT_EQ(bishop_magics[sq].attacks, bishop_magics[0].attacks + bishop_slots) << sq;
    EXPECT_EQ(rook_magics[sq].attacks, rook_magics[0].attacks + rook_slots) << sq;
    EXPECT_EQ(bishop_magics[sq].shift, 64 - bits(bishop_magics[sq]));
    bishop_slots += size_t(1) << bits(bishop_magics[sq]);
    rook_slots += size_t(1) << bits(rook_magics[sq]);
  }
  EXPECT_EQ(bishop_slots, 5248u);
  // Four corners of 12 bits, 24 edge squares of 11 and 36 inner ones of 10: 16384 + 49152 + 36864.
  EXPECT_EQ(rook_slots, 102400u);
}

// Any change to the seed, the draw, the quick reject or the square order moves these.
TEST(Attacks, MagicSearchIsDeterministic) {
  engine_setup();
  EXPECT_EQ(bishop_magics[0].magic, 0x4020011001010028ULL);
  EXPECT_EQ(rook_magics[63].magic, 0x1000030144241082ULL);
}

TEST(Attacks, MagicLookupsEqualTheRayWalkersForEverySubset) {
  engine_setup();
  for (int sq = 0; sq < 64; ++sq) {
    for (const MagicEntry* table : {bishop_magics, rook_magics}) {
      const MagicEntry& e = table[sq];
      bool bishop = table == bishop_magics;
      Bitboard subset = 0;
      do {
        Bitboard slow = bishop ? bishop_attacks_slow(sq, subset) : rook_attacks_slow(sq, subset);
        // Bits outside the mask must not change the answer.
        Bitboard noisy = subset | ~e.mask;
        Bitboard fast = bishop ? bishop_attacks(sq, noisy) : rook_attacks(sq, noisy);
        ASSERT_EQ(fast, slow) << (bishop ? "bishop " : "rook ") << sq;
        // Steps through the subsets of the mask in rising order: mask 101 gives 000, 001, 100,
        // 101, then 000 again, which ends the loop. Testing at the bottom lets the empty subset be
        // checked too.
        subset = (subset - e.mask) & e.mask;
      } while (subset);
    }
  }
}

TEST(Attacks, RaysStopOnTheFirstBlockerOfEitherColour) {
  engine_setup();
  // Rook on d4 with blockers on d6 and f4: d5, d6 and e4, f4 are reached, d7 and g4 not.
  Bitboard occ = square_bb(43) | square_bb(29);
  Bitboard a = rook_attacks(27, occ);
  EXPECT_TRUE(a & square_bb(43));
  EXPECT_TRUE(a & square_bb(29));
  EXPECT_FALSE(a & square_bb(51));
  EXPECT_FALSE(a & square_bb(30));
  EXPECT_FALSE(a & square_bb(27));
}

TEST(Attacks, LeapersDoNotWrap) {
  engine_setup();
  EXPECT_EQ(pawn_attacks[WHITE][60], 0u);
  EXPECT_EQ(pawn_attacks[BLACK][4], 0u);
  // From a2 only b3 is reachable; a wrapped capture would also set h2 (15).
  EXPECT_EQ(pawn_attacks[WHITE][8], square_bb(17));
  EXPECT_EQ(pawn_attacks[BLACK][15], square_bb(6));
  EXPECT_EQ(popcount(knight_attacks[0]), 2);
  EXPECT_EQ(popcount(knight_attacks[7]), 2);
  EXPECT_EQ(popcount(knight_attacks[27]), 8);
  EXPECT_EQ(popcount(king_attacks[0]), 3);
  EXPECT_EQ(popcount(king_attacks[63]), 3);
  EXPECT_EQ(popcount(king_attacks[31]), 5);
}

TEST(Attacks, ByTypeAndSquareAttacked) {
  Position pos = position_from("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  Bitboard occ = pos.occupied;
  EXPECT_EQ(attacks_by_type(QUEEN, 27, WHITE, occ), bishop_attacks(27, occ) | rook_attacks(27, occ));
  EXPECT_EQ(attacks_by_type(6, 27, WHITE, occ), 0u);
  EXPECT_EQ(attacks_by_type(PAWN, 12, BLACK, occ), pawn_attacks[BLACK][12]);
  // The rook on a1 attacks b1..d1 but not g1 behind its own king, unless the king is lifted.
  EXPECT_TRUE(is_square_attacked(3, WHITE, occ, pos));
  EXPECT_FALSE(is_square_attacked(6, WHITE, occ, pos));
  // Only the occupancy changes, while pos still has the king on e1, so the rays must follow the
  // argument and not the position's own occupancy.
  EXPECT_TRUE(is_square_attacked(6, WHITE, occ & ~square_bb(4), pos));
  EXPECT_FALSE(is_square_attacked(6, BLACK, occ, pos));
}
