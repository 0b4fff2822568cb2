// Piece terms: mobility, outposts, rooks on files and ranks, threats and the bishop pair.
#include "eval/eval.h"
#include "eval/pawn_masks.h"
#include "movegen/attacks.h"

Score eval_mobility(const Position& pos, int color) {
  const Bitboard* own = pos.pieces + color * 6;
  Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  Bitboard area = ~(own[PAWN] | own[KING] | pawn_attack_set(enemy_pawns, color ^ 1));
  Bitboard occ = pos.occupied;
  Score total = 0;
  for (Bitboard b = own[KNIGHT]; b;) total += knight_mobility[popcount(knight_attacks[pop_lsb(b)] & area)];
  for (Bitboard b = own[BISHOP]; b;) total += bishop_mobility[popcount(bishop_attacks(pop_lsb(b), occ) & area)];
  for (Bitboard b = own[ROOK]; b;) total += rook_mobility[popcount(rook_attacks(pop_lsb(b), occ) & area)];
  for (Bitboard b = own[QUEEN]; b;) total += queen_mobility[popcount(queen_attacks(pop_lsb(b), occ) & area)];
  return total;
}

Score eval_outposts(const Position& pos, int color) {
  const Bitboard* own = pos.pieces + color * 6;
  Bitboard own_pawns = own[PAWN];
  Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  // Relative ranks 3 to 5: ranks 4-6 for White, 5-3 for Black.
  Bitboard zone = color == WHITE ? 0x0000FFFFFF000000ULL : 0x000000FFFFFF0000ULL;
  // Squares an enemy pawn attacks now or after any number of pushes.
  Bitboard span = fill_toward_home(pawn_attack_set(enemy_pawns, color ^ 1), color);
  Bitboard defended = pawn_attack_set(own_pawns, color);
  Bitboard edge = FILE_A_BB | FILE_H_BB;
  Score total = 0;
  for (Bitboard b = own[KNIGHT] & zone & ~span; b;) {
    Bitboard sq = square_bb(pop_lsb(b));
    total += knight_outpost[(defended & sq) != 0][(edge & sq) != 0];
  }
  for (Bitboard b = own[BISHOP] & zone & ~span; b;) {
    Bitboard sq = square_bb(pop_lsb(b));
    total += bishop_outpost[(defended & sq) != 0][(edge & sq) != 0];
  }
  Bitboard blocked = own_pawns & (color == WHITE ? enemy_pawns >> 8 : enemy_pawns << 8);
  for (Bitboard b = own[BISHOP]; b;) {
    Bitboard other_colour = (DARK_SQUARES & square_bb(pop_lsb(b))) ? LIGHT_SQUARES : DARK_SQUARES;
    total += BISHOP_BLOCKED_PAWN * popcount(blocked & other_colour);
  }
  return total;
}

Score eval_rooks(const Position& pos, int color) {
  const PawnMasks& m = PAWN_MASKS;
  Bitboard own_pawns = pos.pieces[make_piece(color, PAWN)];
  Bitboard enemy_pawns = pos.pieces[make_piece(color ^ 1, PAWN)];
  Bitboard enemy_king = pos.pieces[make_piece(color ^ 1, KING)];
  Bitboard seventh = color == WHITE ? m.rank[6] : m.rank[1];
  Bitboard eighth = color == WHITE ? RANK_8_BB : RANK_1_BB;
  // Both conditions of the seventh-rank bonus depend only on the colour, not on the rook.
  bool seventh_pays = (enemy_king & eighth) || (enemy_pawns & seventh);
  Score total = 0;
  for (Bitboard b = pos.pieces[make_piece(color, ROOK)]; b;) {
    int sq = pop_lsb(b);
    Bitboard file = m.file[file_of(sq)];
    if (!(own_pawns & file)) total += (enemy_pawns & file) ? ROOK_SEMI_OPEN_FILE : ROOK_OPEN_FILE;
    if ((square_bb(sq) & seventh) && seventh_pays) total += ROOK_ON_SEVENTH;
  }
  return total;
}

Score eval_threats(const Position& pos, int color) {
  const Bitboard* enemy = pos.pieces + (color ^ 1) * 6;
  Bitboard occ = pos.occupied;
  Score total = 0;
  for (Bitboard b = pos.pieces[make_piece(color, KNIGHT)]; b;) {
    Bitboard a = knight_attacks[pop_lsb(b)];
    if (a & enemy[ROOK]) total += MINOR_ATTACKS_ROOK;
    if (a & enemy[QUEEN]) total += MINOR_ATTACKS_QUEEN;
  }
  for (Bitboard b = pos.pieces[make_piece(color, BISHOP)]; b;) {
    Bitboard a = bishop_attacks(pop_lsb(b), occ);
    if (a & enemy[ROOK]) total += MINOR_ATTACKS_ROOK;
    if (a & enemy[QUEEN]) total += MINOR_ATTACKS_QUEEN;
  }
  Bitboard pawn_att = pawn_attack_set(pos.pieces[make_piece(color, PAWN)], color);
  if (pawn_att & (enemy[KNIGHT] | enemy[BISHOP])) total += PAWN_ATTACKS_MINOR;
  if (pawn_att & enemy[ROOK]) total += PAWN_ATTACKS_ROOK;
  return total;
}

Score eval_bishop_pair(const Position& pos) {
  Score total = 0;
  if (popcount(pos.pieces[make_piece(WHITE, BISHOP)]) >= 2) total += BISHOP_PAIR;
  if (popcount(pos.pieces[make_piece(BLACK, BISHOP)]) >= 2) total -= BISHOP_PAIR;
  return total;
}
