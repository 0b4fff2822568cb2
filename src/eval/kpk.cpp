// The king-and-pawn-against-king bitbase, solved by repeated passes at start-up.
#include <cstring>

#include "eval/endgame.h"
#include "movegen/attacks.h"

uint8_t kpk_table[KPK_SIZE];

int kpk_classify(int sk, int wk, int m, int p) {
  if (sk == wk || sk == p || wk == p) return KPK_INVALID;
  if (king_attacks[sk] & square_bb(wk)) return KPK_INVALID;
  if (rank_of(p) == 0 || rank_of(p) == 7) return KPK_INVALID;
  Bitboard pawn_att = pawn_attacks[WHITE][p];
  Bitboard kings = square_bb(sk) | square_bb(wk);

  if (m == 0) {
    if (pawn_att & square_bb(wk)) return KPK_INVALID;
    int q = p + 8;
    Bitboard q_bb = square_bb(q);
    if (rank_of(p) == 6 && !(kings & q_bb) && (!(king_attacks[wk] & q_bb) || (king_attacks[sk] & q_bb))) {
      return KPK_WIN;
    }
    bool undecided = false;
    for (Bitboard b = king_attacks[sk] & ~king_attacks[wk] & ~square_bb(p); b;) {
      int r = kpk_table[kpk_index(pop_lsb(b), wk, p, 1)];
      if (r == KPK_WIN) return KPK_WIN;
      undecided |= r == KPK_UNDECIDED;
    }
    if (rank_of(p) < 6 && !(kings & q_bb)) {
      int r = kpk_table[kpk_index(sk, wk, q, 1)];
      if (r == KPK_WIN) return KPK_WIN;
      undecided |= r == KPK_UNDECIDED;
      if (rank_of(p) == 1 && !(kings & square_bb(p + 16))) {
        r = kpk_table[kpk_index(sk, wk, p + 16, 1)];
        if (r == KPK_WIN) return KPK_WIN;
        undecided |= r == KPK_UNDECIDED;
      }
    }
    return undecided ? KPK_UNDECIDED : KPK_DRAW;
  }

  bool noted = false;
  bool undecided = false;
  for (Bitboard b = king_attacks[wk] & ~king_attacks[sk]; b;) {
    int t = pop_lsb(b);
    if (pawn_att & square_bb(t)) continue;
    if (t == p) {
      // An undefended pawn is simply taken.
      if (!(king_attacks[sk] & square_bb(p))) return KPK_DRAW;
      continue;
    }
    int r = kpk_table[kpk_index(sk, t, p, 0)];
    if (r == KPK_DRAW) return KPK_DRAW;
    if (r == KPK_UNDECIDED || r == KPK_WIN) {
      noted = true;
      undecided |= r == KPK_UNDECIDED;
    }
  }
  if (!noted) return (pawn_att & square_bb(wk)) ? KPK_WIN : KPK_DRAW;
  return undecided ? KPK_UNDECIDED : KPK_WIN;
}

void kpk_init() {
  std::memset(kpk_table, KPK_UNDECIDED, sizeof kpk_table);
  // A position's value depends only on positions with the same pawn square (king moves)
  // and with the pawn further up (pushes). Settling the pawn squares from the seventh rank
  // down, each to its fixed point, therefore needs far fewer passes than sweeping the
  // whole table; decided entries never change, so the table comes out the same.
  for (int rank = 6; rank >= 1; --rank) {
    for (int file = 0; file < 4; ++file) {
      const int p = make_square(file, rank);
      bool changed = true;
      while (changed) {
        changed = false;
        for (int sk = 0; sk < 64; ++sk) {
          for (int wk = 0; wk < 64; ++wk) {
            for (int m = 0; m < 2; ++m) {
              uint8_t& entry = kpk_table[kpk_index(sk, wk, p, m)];
              if (entry != KPK_UNDECIDED) continue;
              int r = kpk_classify(sk, wk, m, p);
              if (r != KPK_UNDECIDED) {
                entry = static_cast<uint8_t>(r);
                changed = true;
              }
            }
          }
        }
      }
    }
  }
  for (uint8_t& entry : kpk_table) {
    if (entry == KPK_UNDECIDED) entry = KPK_DRAW;
  }
}
