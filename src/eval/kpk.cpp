// The king-and-pawn-against-king bitbase, solved at start-up.
//
// For one pawn square, the positions with the weak king on wk form a bitboard of strong-king
// squares, so one step of the solution handles 64 positions with a few bit operations. The
// wins are the least fixed point of the rules (the strong side wins if some move wins, the
// weak side loses if every move loses or it is mated), so any order of settling them gives
// the same table; everything else that is legal is a draw.
#include <cstring>

#include "eval/endgame.h"
#include "movegen/attacks.h"

uint8_t kpk_table[KPK_SIZE];

namespace {

constexpr Bitboard ALL = ~Bitboard(0);
constexpr int PAWN_SQUARES = 24;

inline int pawn_index(int p) { return (rank_of(p) - 1) * 4 + file_of(p); }

// The squares next to a square of b: those from which a king reaches b in one step.
inline Bitboard king_reach(Bitboard b) {
  const Bitboard not_a = ~FILE_A_BB, not_h = ~FILE_H_BB;
  return ((b & not_h) << 9) | (b << 8) | ((b & not_a) << 7) | ((b & not_h) << 1) | ((b & not_a) >> 1) |
         ((b & not_h) >> 7) | (b >> 8) | ((b & not_a) >> 9);
}

// wins[pawn index][m][wk]: the strong-king squares whose position is won (m as in kpk_index).
Bitboard wins[PAWN_SQUARES][2][64];

// Settles one pawn square; the squares the pawn can push to must be settled already.
void solve_pawn_square(int p) {
  const Bitboard pawn = square_bb(p);
  const Bitboard pawn_att = pawn_attacks[WHITE][p];
  const int q = p + 8;
  const Bitboard q_bb = square_bb(q);
  Bitboard(&won)[2][64] = wins[pawn_index(p)];

  // What does not change while the square is solved: which positions are legal, the
  // immediate promotions, the wins by a push, and what the weak king may do.
  Bitboard valid[2][64], fixed_win[64], guard[64], mate[64], targets[64];
  for (int wk = 0; wk < 64; ++wk) {
    const Bitboard wk_bb = square_bb(wk);
    const Bitboard near = king_attacks[wk];
    const Bitboard legal = wk == p ? 0 : ~(near | wk_bb | pawn);
    valid[1][wk] = legal;
    valid[0][wk] = (pawn_att & wk_bb) ? 0 : legal;

    Bitboard w = 0;
    if (rank_of(p) == 6) {
      // Promotion that the weak king cannot stop: it does not attack the queening square,
      // or the strong king defends it.
      if (wk != q) w = ~q_bb & ((near & q_bb) ? king_attacks[q] : ALL);
    } else if (wk != q) {
      w = wins[pawn_index(q)][1][wk] & ~q_bb;
      const int r = p + 16;
      if (rank_of(p) == 1 && wk != r) w |= wins[pawn_index(r)][1][wk] & ~q_bb & ~square_bb(r);
    }
    fixed_win[wk] = w;

    // Taking the pawn draws unless the strong king defends it.
    guard[wk] = (near & pawn) ? king_attacks[p] : ALL;
    mate[wk] = (pawn_att & wk_bb) ? ALL : 0;
    targets[wk] = near & ~pawn_att & ~pawn;
  }

  for (int wk = 0; wk < 64; ++wk) won[0][wk] = fixed_win[wk] & valid[0][wk];
  for (bool changed = true; changed;) {
    changed = false;
    // Weak side to move: lost when every legal king move reaches a won position, or when
    // it has no legal move while the pawn gives check.
    for (int wk = 0; wk < 64; ++wk) {
      Bitboard all_lose = ALL, any_move = 0;
      for (Bitboard t = targets[wk]; t;) {
        const int s = pop_lsb(t);
        // The step to s is legal only for strong kings away from s.
        all_lose &= won[0][s] | king_attacks[s];
        any_move |= ~king_attacks[s];
      }
      const Bitboard w = valid[1][wk] & guard[wk] & ((any_move & all_lose) | (~any_move & mate[wk]));
      changed |= w != won[1][wk];
      won[1][wk] = w;
    }
    // Strong side to move: won when a king step (not next to the weak king, not onto the
    // pawn) reaches a position won with the weak side to move.
    for (int wk = 0; wk < 64; ++wk) {
      const Bitboard step = king_reach(won[1][wk] & ~king_attacks[wk] & ~pawn);
      const Bitboard w = (fixed_win[wk] | step) & valid[0][wk];
      changed |= w != won[0][wk];
      won[0][wk] = w;
    }
  }

  for (int m = 0; m < 2; ++m)
    for (int wk = 0; wk < 64; ++wk)
      for (int sk = 0; sk < 64; ++sk) {
        const Bitboard s = square_bb(sk);
        const uint8_t v = !(valid[m][wk] & s) ? KPK_INVALID : (won[m][wk] & s) ? KPK_WIN : KPK_DRAW;
        kpk_table[kpk_index(sk, wk, p, m)] = v;
      }
}

}  // namespace

void kpk_init() {
  std::memset(wins, 0, sizeof wins);
  // A push leads to a square further up, so the seventh rank is settled first.
  for (int rank = 6; rank >= 1; --rank)
    for (int file = 0; file < 4; ++file) solve_pawn_square(make_square(file, rank));
}
