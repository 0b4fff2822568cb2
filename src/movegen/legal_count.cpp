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
// one per piece. En passant is left to the caller. The colour is a template argument so
// that the shifts are fixed.
template <int US>
inline int count_pawn_moves(Bitboard pawns, Bitboard empty, Bitboard enemies, Bitboard allowed) {
  constexpr Bitboard THIRD = US == WHITE ? RANK_3_BB : RANK_6_BB;
  constexpr Bitboard LAST = US == WHITE ? RANK_8_BB : RANK_1_BB;
  const auto up = [](Bitboard b, int n) { return US == WHITE ? b << n : b >> n; };
  const Bitboard single = up(pawns, 8) & empty;
  const Bitboard twice = up(single & THIRD, 8) & empty & allowed;
  // Towards file a and towards file h.
  const Bitboard west = up(pawns & ~FILE_A_BB, US == WHITE ? 7 : 9) & enemies & allowed;
  const Bitboard east = up(pawns & ~FILE_H_BB, US == WHITE ? 9 : 7) & enemies & allowed;
  const Bitboard pushes = single & allowed;
  int n = popcount(pushes) + popcount(twice) + popcount(west) + popcount(east);
  if ((pushes | west | east) & LAST) n += 3 * (popcount(pushes & LAST) + popcount(west & LAST) + popcount(east & LAST));
  return n;
}

// The reference way: a pseudo-legal move made, tested and taken back.
inline int legal_when_made(Position& pos, Move m) {
  make_move(pos, m);
  const int legal = mover_king_safe(pos);
  unmake_move(pos, m);
  return legal;
}

int count_by_making(Position& pos, const Move* begin, const Move* end) {
  int n = 0;
  for (const Move* m = begin; m < end; ++m) n += legal_when_made(pos, *m);
  return n;
}

// Sliders on the king's empty-board rays either check it (nothing between), pin the one
// piece of ours between, or do nothing. The enemy king counts as a checker, as it does in
// the legality test: only capturing it makes a non-king move legal.
template <int US>
inline KingGuard guard_for(const Position& pos, int ksq) {
  const Bitboard* theirs = pos.pieces + 6 * (US ^ 1);
  KingGuard g;
  g.king = ksq;
  g.checkers = (pawn_attacks[US][ksq] & theirs[PAWN]) | (knight_attacks[ksq] & theirs[KNIGHT]) |
               (king_attacks[ksq] & theirs[KING]);
  g.pinned = 0;
  Bitboard snipers = (bishop_rays[ksq] & (theirs[BISHOP] | theirs[QUEEN])) |
                     (rook_rays[ksq] & (theirs[ROOK] | theirs[QUEEN]));
  while (snipers) {
    const int s = pop_lsb(snipers);
    const Bitboard blockers = LINES.between[ksq][s] & pos.occupied;
    if (!blockers)
      g.checkers |= square_bb(s);
    else if (!(blockers & (blockers - 1)) && (blockers & pos.by_color[US]))
      g.pinned |= blockers;
  }
  return g;
}

template <int US>
int count_for(Position& pos) {
  constexpr int us = US, them = US ^ 1;
  const Bitboard* mine = pos.pieces + 6 * us;
  // The legality test rejects every move of a side without a king.
  if (!mine[KING]) return 0;
  Move moves[MAX_MOVES];
  // Lists that the generator would cut at MAX_MOVES are counted as cut.
  if (move_bound(pos) > MAX_MOVES) return count_by_making(pos, moves, generate_all_moves(pos, moves));

  const Bitboard own = pos.by_color[us], enemies = pos.by_color[them], occ = pos.occupied;
  const int ksq = lsb(mine[KING]);
  const KingGuard guard = guard_for<US>(pos, ksq);
  const Bitboard checkers = guard.checkers, pinned = guard.pinned;

  int n = 0;
  // The king steps off its square, so sliders see through it.
  Bitboard king_dests = king_attacks[ksq] & ~own;
  const Bitboard occ_without_king = occ ^ mine[KING];
  while (king_dests) n += !is_square_attacked(pop_lsb(king_dests), them, occ_without_king, pos);
  // The engine's own castling generator decides which castlings exist; it tests the
  // king's path with king and rook still in place. What remains for the test after
  // make_move is the king's target once both have moved, since in Chess960 the castling
  // rook can be what shields that square. A king in check never castles, and most
  // positions hold no right.
  constexpr int32_t OUR_RIGHTS = US == WHITE ? 3 : 12;
  if (!checkers && (pos.castling & OUR_RIGHTS)) {
    const Move* end = generate_castling_moves(pos, moves);
    for (const Move* m = moves; m < end; ++m) {
      const int i = castling_index(us, *m), to = move_to(*m);
      const Bitboard after = occ ^ square_bb(move_from(*m)) ^ square_bb(to) ^
                             square_bb(pos.castling_rules[i].rook_from) ^ square_bb(CASTLING_ROOK_TO[i]);
      n += !is_square_attacked(to, them, after, pos);
    }
  }
  // En passant takes two pawns off one line at once, which can open it in a way no pin
  // describes. It is rare: made, tested and taken back.
  if (pos.ep_square != NO_SQUARE) {
    for (Bitboard takers = mine[PAWN] & pawn_attacks[them][pos.ep_square]; takers;)
      n += legal_when_made(pos, encode_move(pop_lsb(takers), pos.ep_square, KIND_EN_PASSANT));
  }
  if (checkers & (checkers - 1)) return n;

  // Out of check, any square not ours; in check, the checker or a square that blocks it.
  const Bitboard target = checkers ? LINES.between[ksq][lsb(checkers)] | checkers : ~own;
  const Bitboard empty = ~occ;

  n += count_pawn_moves<US>(mine[PAWN] & ~pinned, empty, enemies, target);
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
      n += count_pawn_moves<US>(from, empty, enemies, allowed);
      continue;
    }
    if (from & (mine[BISHOP] | mine[QUEEN])) dests |= bishop_attacks(sq, occ);
    if (from & (mine[ROOK] | mine[QUEEN])) dests |= rook_attacks(sq, occ);
    n += popcount(dests & allowed);
  }
  return n;
}

}  // namespace

int count_legal_moves(Position& pos) { return pos.side == WHITE ? count_for<WHITE>(pos) : count_for<BLACK>(pos); }

KingGuard king_guard(const Position& pos) {
  const int ksq = lsb(pos.pieces[make_piece(pos.side, KING)]);
  return pos.side == WHITE ? guard_for<WHITE>(pos, ksq) : guard_for<BLACK>(pos, ksq);
}
