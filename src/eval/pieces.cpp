// Placement terms of the pieces: outposts, rooks on files and ranks, and the bishop pair.
// Each counts pieces in square sets, so no piece is visited one by one.
#include "eval/eval.h"
#include "eval/pawn_masks.h"

namespace {

// Every square of the files whose bits are set.
inline Bitboard files_of(unsigned file_bits) { return file_bits * FILE_A_BB; }

// The outpost bonuses of the pieces in `pieces`, by defence and edge.
inline Score outposts_of(const Score (&bonus)[2][2], Bitboard pieces, Bitboard defended) {
  constexpr Bitboard EDGE = FILE_A_BB | FILE_H_BB;
  return bonus[1][0] * popcount(pieces & defended & ~EDGE) + bonus[1][1] * popcount(pieces & defended & EDGE) +
         bonus[0][0] * popcount(pieces & ~defended & ~EDGE) + bonus[0][1] * popcount(pieces & ~defended & EDGE);
}

}  // namespace

Score eval_outposts(const Position& pos, int color, const PawnSets& ps) {
  const Bitboard* own = pos.pieces + color * 6;
  const Bitboard own_pawns = own[PAWN];
  const Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  Score total = 0;
  // Relative ranks 3 to 5: ranks 4-6 for White, 5-3 for Black.
  const Bitboard zone = color == WHITE ? 0x0000FFFFFF000000ULL : 0x000000FFFFFF0000ULL;
  const Bitboard minors = (own[KNIGHT] | own[BISHOP]) & zone;
  if (minors) {
    // Squares an enemy pawn attacks now or after any number of pushes.
    const Bitboard span = fill_toward_home(ps.attacks[color ^ 1], color);
    total += outposts_of(knight_outpost, own[KNIGHT] & zone & ~span, ps.attacks[color]);
    total += outposts_of(bishop_outpost, own[BISHOP] & zone & ~span, ps.attacks[color]);
  }
  if (own[BISHOP]) {
    // Each bishop pays for the blocked pawns on the other square colour.
    const Bitboard blocked = own_pawns & (color == WHITE ? enemy_pawns >> 8 : enemy_pawns << 8);
    const int pairs = popcount(own[BISHOP] & DARK_SQUARES) * popcount(blocked & LIGHT_SQUARES) +
                      popcount(own[BISHOP] & LIGHT_SQUARES) * popcount(blocked & DARK_SQUARES);
    total += BISHOP_BLOCKED_PAWN * pairs;
  }
  return total;
}

Score eval_rooks(const Position& pos, int color, const PawnSets& ps) {
  const Bitboard rooks = pos.pieces[make_piece(color, ROOK)];
  if (!rooks) return 0;
  const Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  const Bitboard enemy_king = pos.pieces[make_piece(color ^ 1, KING)];
  const Bitboard seventh = color == WHITE ? PAWN_MASKS.rank[6] : PAWN_MASKS.rank[1];
  const Bitboard eighth = color == WHITE ? RANK_8_BB : RANK_1_BB;
  const Bitboard no_own_pawn = rooks & ~files_of(ps.files[color]);
  const Bitboard enemy_files = files_of(ps.files[color ^ 1]);
  Score total = ROOK_OPEN_FILE * popcount(no_own_pawn & ~enemy_files) +
                ROOK_SEMI_OPEN_FILE * popcount(no_own_pawn & enemy_files);
  // Both conditions of the seventh-rank bonus depend only on the colour, not on the rook.
  if ((enemy_king & eighth) || (enemy_pawns & seventh)) total += ROOK_ON_SEVENTH * popcount(rooks & seventh);
  return total;
}

Score eval_bishop_pair(const Position& pos) {
  Score total = 0;
  if (popcount(pos.pieces[make_piece(WHITE, BISHOP)]) >= 2) total += BISHOP_PAIR;
  if (popcount(pos.pieces[make_piece(BLACK, BISHOP)]) >= 2) total -= BISHOP_PAIR;
  return total;
}
