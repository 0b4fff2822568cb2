#include "movegen/legal_count.h"

#include "movegen/movegen.h"

namespace {

// For two squares on one rank, file or diagonal: the squares strictly between them, and
// the whole line through both from edge to edge. Both are empty for squares not aligned.
struct LineTables {
  Bitboard between[64][64];
  Bitboard line[64][64];
};

constexpr LineTables build_line_tables() {
  LineTables t{};
  constexpr int STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (int a = 0; a < 64; ++a) {
    for (const auto& step : STEPS) {
      Bitboard full = square_bb(a);
      for (int dir = 1; dir >= -1; dir -= 2) {
        for (int f = file_of(a) + dir * step[0], r = rank_of(a) + dir * step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += dir * step[0], r += dir * step[1])
          full |= square_bb(make_square(f, r));
      }
      Bitboard passed = 0;
      for (int f = file_of(a) + step[0], r = rank_of(a) + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
           f += step[0], r += step[1]) {
        const int b = make_square(f, r);
        t.between[a][b] = passed;
        t.line[a][b] = full;
        passed |= square_bb(b);
      }
    }
  }
  return t;
}

// Built by the compiler: no start-up work, and read-only by construction.
constexpr LineTables LINES = build_line_tables();

constexpr Bitboard RANK_3_BB = RANK_1_BB << 16;
constexpr Bitboard RANK_6_BB = RANK_1_BB << 40;

// Pawn moves of the set `pawns` that land in `allowed`; each promotion counts four times,
// one per piece. En passant is left to the caller.
inline int count_pawn_moves(Bitboard pawns, int us, Bitboard empty, Bitboard enemies, Bitboard allowed) {
  Bitboard single, twice, west, east, last;
  if (us == WHITE) {
    single = (pawns << 8) & empty;
    twice = ((single & RANK_3_BB) << 8) & empty;
    west = ((pawns & ~FILE_A_BB) << 7) & enemies;
    east = ((pawns & ~FILE_H_BB) << 9) & enemies;
    last = RANK_8_BB;
  } else {
    single = (pawns >> 8) & empty;
    twice = ((single & RANK_6_BB) >> 8) & empty;
    west = ((pawns & ~FILE_A_BB) >> 9) & enemies;
    east = ((pawns & ~FILE_H_BB) >> 7) & enemies;
    last = RANK_1_BB;
  }
  single &= allowed;
  twice &= allowed;
  west &= allowed;
  east &= allowed;
  int n = popcount(single) + popcount(twice) + popcount(west) + popcount(east);
  if ((single | west | east) & last) n += 3 * (popcount(single & last) + popcount(west & last) + popcount(east & last));
  return n;
}

// The reference way: every pseudo-legal move made, tested and taken back.
int count_by_making(Position& pos, const Move* begin, const Move* end) {
  int n = 0;
  for (const Move* m = begin; m < end; ++m) {
    make_move(pos, *m);
    n += mover_king_safe(pos);
    unmake_move(pos, *m);
  }
  return n;
}

}  // namespace

int count_legal_moves(Position& pos) {
  const int us = pos.side, them = us ^ 1;
  const Bitboard* mine = pos.pieces + 6 * us;
  const Bitboard* theirs = pos.pieces + 6 * them;
  // The legality test rejects every move of a side without a king.
  if (!mine[KING]) return 0;
  Move moves[MAX_MOVES];
  // Lists that the generator would cut at MAX_MOVES are counted as cut.
  if (move_bound(pos) > MAX_MOVES) return count_by_making(pos, moves, generate_all_moves(pos, moves));

  const Bitboard own = pos.by_color[us], enemies = pos.by_color[them], occ = pos.occupied;
  const int ksq = lsb(mine[KING]);
  const Bitboard their_diagonal = theirs[BISHOP] | theirs[QUEEN];
  const Bitboard their_straight = theirs[ROOK] | theirs[QUEEN];

  // Sliders on the king's empty-board rays either check it (nothing between), pin the one
  // piece of ours between, or do nothing. The enemy king counts as a checker, as it does in
  // the legality test: only capturing it makes a non-king move legal.
  Bitboard checkers = (pawn_attacks[us][ksq] & theirs[PAWN]) | (knight_attacks[ksq] & theirs[KNIGHT]) |
                      (king_attacks[ksq] & theirs[KING]);
  Bitboard pinned = 0;
  Bitboard snipers = (bishop_rays[ksq] & their_diagonal) | (rook_rays[ksq] & their_straight);
  while (snipers) {
    const int s = pop_lsb(snipers);
    const Bitboard blockers = LINES.between[ksq][s] & occ;
    if (!blockers)
      checkers |= square_bb(s);
    else if (!(blockers & (blockers - 1)) && (blockers & own))
      pinned |= blockers;
  }

  int n = 0;
  // The king steps off its square, so sliders see through it.
  Bitboard king_dests = king_attacks[ksq] & ~own;
  const Bitboard occ_without_king = occ ^ mine[KING];
  while (king_dests) n += !is_square_attacked(pop_lsb(king_dests), them, occ_without_king, pos);
  // The engine's own castling generator decides which castlings exist. En passant takes
  // two pawns off one line at once, which can open it in a way no pin describes. Both are
  // rare: they are made, tested and taken back.
  Move* end = generate_castling_moves(pos, moves);
  if (pos.ep_square != NO_SQUARE) {
    Bitboard takers = mine[PAWN] & pawn_attacks[them][pos.ep_square];
    while (takers) *end++ = encode_move(pop_lsb(takers), pos.ep_square, KIND_EN_PASSANT);
  }
  n += count_by_making(pos, moves, end);
  if (checkers & (checkers - 1)) return n;

  // Out of check, any square not ours; in check, the checker or a square that blocks it.
  const Bitboard target = checkers ? LINES.between[ksq][lsb(checkers)] | checkers : ~own;
  const Bitboard empty = ~occ;

  n += count_pawn_moves(mine[PAWN] & ~pinned, us, empty, enemies, target);
  for (Bitboard b = mine[KNIGHT] & ~pinned; b;) n += popcount(knight_attacks[pop_lsb(b)] & target);
  for (Bitboard b = (mine[BISHOP] | mine[QUEEN]) & ~pinned; b;) {
    const int sq = pop_lsb(b);
    n += popcount(bishop_attacks(sq, occ) & target);
  }
  for (Bitboard b = (mine[ROOK] | mine[QUEEN]) & ~pinned; b;) {
    const int sq = pop_lsb(b);
    n += popcount(rook_attacks(sq, occ) & target);
  }

  // A pinned piece keeps to the line through its king and itself; a pinned knight never
  // stays on it.
  for (Bitboard b = pinned; b;) {
    const int sq = pop_lsb(b);
    const Bitboard allowed = target & LINES.line[ksq][sq];
    const Bitboard from = square_bb(sq);
    Bitboard dests = 0;
    if (from & mine[PAWN]) {
      n += count_pawn_moves(from, us, empty, enemies, allowed);
      continue;
    }
    if (from & (mine[BISHOP] | mine[QUEEN])) dests |= bishop_attacks(sq, occ);
    if (from & (mine[ROOK] | mine[QUEEN])) dests |= rook_attacks(sq, occ);
    n += popcount(dests & allowed);
  }
  return n;
}
