// Endgame rules: the draw and damping factors and the bonuses that drive known wins home.
#include "eval/endgame.h"

#include "eval/pawn_masks.h"
#include "eval/square_table.h"

namespace {

constexpr int16_t KBN_CORNER_DIAGRAM[64] = {
    130, 140, 150, 160, 170, 180, 190, 200,
    140, 130, 140, 150, 160, 170, 180, 190,
    150, 140, 125, 140, 140, 155, 170, 180,
    160, 150, 140, 110, 120, 140, 160, 170,
    170, 160, 140, 120, 110, 140, 150, 160,
    180, 170, 155, 140, 140, 125, 140, 150,
    190, 180, 170, 160, 150, 140, 130, 140,
    200, 190, 180, 170, 160, 150, 140, 130,
};

constexpr SquareTable KBN_CORNER_BY_SQUARE = from_diagram(KBN_CORNER_DIAGRAM);

struct Material {
  int pawns;
  int knights;
  int bishops;
  int rooks;
  int queens;
  bool lone_king;  // the king and nothing else (a side without a king is not)
};

inline Material material_of(const Position& pos, int color) {
  const Bitboard* p = pos.pieces + color * 6;
  return Material{popcount(p[PAWN]),   popcount(p[KNIGHT]), popcount(p[BISHOP]),
                  popcount(p[ROOK]),   popcount(p[QUEEN]),
                  p[KING] != 0 && pos.by_color[color] == p[KING]};
}

inline bool has_both_kings(const Position& pos) {
  return pos.pieces[make_piece(WHITE, KING)] && pos.pieces[make_piece(BLACK, KING)];
}

inline int king_square(const Position& pos, int color) { return lsb(pos.pieces[make_piece(color, KING)]); }

inline bool is_dark(int sq) { return (DARK_SQUARES & square_bb(sq)) != 0; }

inline int edge_distance(int sq) {
  int f = file_of(sq);
  int r = rank_of(sq);
  int e = f < 7 - f ? f : 7 - f;
  int er = r < 7 - r ? r : 7 - r;
  return e < er ? e : er;
}

inline int file_distance(int a, int b) {
  int d = file_of(a) - file_of(b);
  return d < 0 ? -d : d;
}

// KPK from the side of `strong`, which has exactly one pawn; KPK_DRAW for squares off the table.
int kpk_probe(const Position& pos, int strong) {
  int sk = king_square(pos, strong);
  int wk = king_square(pos, strong ^ 1);
  int p = lsb(pos.pieces[make_piece(strong, PAWN)]);
  if (strong == BLACK) {
    sk ^= 56;
    wk ^= 56;
    p ^= 56;
  }
  if (file_of(p) >= 4) {
    sk ^= 7;
    wk ^= 7;
    p ^= 7;
  }
  if (rank_of(p) == 0 || rank_of(p) == 7) return KPK_DRAW;
  return kpk_table[kpk_index(sk, wk, p, pos.side == strong ? 0 : 1)];
}

inline bool only_pawn(const Material& m) { return m.pawns == 1 && m.knights + m.bishops + m.rooks + m.queens == 0; }

// One rook and one pawn against one rook, nothing else on either side.
inline bool rook_pawn_vs_rook(const Material& s, const Material& w) {
  return s.pawns == 1 && s.rooks == 1 && s.knights + s.bishops + s.queens == 0 && w.rooks == 1 &&
         w.pawns + w.knights + w.bishops + w.queens == 0;
}

bool wrong_bishop(const Position& pos, int s, const Material& ms, const Material& mw) {
  if (!mw.lone_king) return false;
  if (ms.bishops < 1 || ms.pawns < 1 || ms.knights + ms.rooks + ms.queens != 0) return false;
  Bitboard pawns = pos.pieces[make_piece(s, PAWN)];
  int file;
  if (!(pawns & ~FILE_A_BB)) {
    file = 0;
  } else if (!(pawns & ~FILE_H_BB)) {
    file = 7;
  } else {
    return false;
  }
  int promotion = make_square(file, s == WHITE ? 7 : 0);
  Bitboard promotion_colour = is_dark(promotion) ? DARK_SQUARES : LIGHT_SQUARES;
  if (pos.pieces[make_piece(s, BISHOP)] & promotion_colour) return false;
  return square_distance(king_square(pos, s ^ 1), promotion) <= 1;
}

int bonus_for(const Position& pos, int c) {
  int w = c ^ 1;
  Material mc = material_of(pos, c);
  Material mw = material_of(pos, w);
  int sk = king_square(pos, c);
  int wk = king_square(pos, w);

  if (mw.lone_king && mc.pawns + mc.knights + mc.bishops == 0 && mc.rooks + mc.queens == 1) {
    int bonus = MOP_UP_WEIGHT * (MOP_UP_BASE - 2 * edge_distance(wk) - square_distance(sk, wk));
    if (bonus) return bonus;
  }
  if (mw.lone_king && mc.pawns + mc.rooks + mc.queens == 0 && mc.knights == 1 && mc.bishops == 1) {
    int x = is_dark(lsb(pos.pieces[make_piece(c, BISHOP)])) ? wk : wk ^ 56;
    int bonus = KBN_CORNER_BY_SQUARE.v[x] + kbn_distance_bonus[square_distance(sk, wk)];
    if (bonus) return bonus;
  }
  if (rook_pawn_vs_rook(mc, mw)) {
    int p = lsb(pos.pieces[make_piece(c, PAWN)]);
    if (relative_rank(p, c) == 6 && file_of(p) != 0 && file_of(p) != 7 && relative_rank(sk, c) == 7 &&
        file_distance(sk, p) <= 1 && file_distance(wk, p) >= 2) {
      return ROOK_SEVENTH_WEIGHT * (ROOK_SEVENTH_BASE + file_distance(wk, p));
    }
  }
  return 0;
}

}  // namespace

const int16_t (&kbn_corner_table)[64] = KBN_CORNER_BY_SQUARE.v;

int endgame_bonus(const Position& pos) {
  if (!has_both_kings(pos)) return 0;
  // Every rule leaves the weak side a king and at most one rook.
  for (int c = WHITE; c <= BLACK; ++c) {
    if (popcount(pos.by_color[c ^ 1]) > 2) continue;
    int bonus = bonus_for(pos, c);
    if (bonus) return c == WHITE ? bonus : -bonus;
  }
  return 0;
}

int krpkr_draw(const Position& pos, int color) {
  if (!has_both_kings(pos)) return SCALE_NORMAL;
  if (!rook_pawn_vs_rook(material_of(pos, color), material_of(pos, color ^ 1))) return SCALE_NORMAL;
  int flip = color == BLACK ? 56 : 0;
  int sk = king_square(pos, color) ^ flip;
  int wk = king_square(pos, color ^ 1) ^ flip;
  int p = lsb(pos.pieces[make_piece(color, PAWN)]) ^ flip;
  int wr = lsb(pos.pieces[make_piece(color ^ 1, ROOK)]) ^ flip;
  int t = pos.side == color ? 1 : 0;
  if (rank_of(p) > 4) return SCALE_NORMAL;
  // The defending king holds the queening square and the rook cuts the attacking king off
  // from the sixth rank.
  if (square_distance(wk, make_square(file_of(p), 7)) <= 1 && rank_of(sk) <= 4 && rank_of(wr) == 5) return 0;
  // The defending king blocks the pawn and the attacking king is too far to shoulder it away.
  if (wk == p + 8 && square_distance(sk, p) - t >= 2 && square_distance(sk, wr) - t >= 2) return 0;
  return SCALE_NORMAL;
}

// lone_king holds only for a side that has its king, so a position set up without a king
// never reads a missing king's square here.
static bool kpk_drawn(const Position& pos, const Material* m) {
  for (int strong = WHITE; strong <= BLACK; ++strong)
    if (only_pawn(m[strong]) && m[strong ^ 1].lone_king && pos.pieces[make_piece(strong, KING)])
      return kpk_probe(pos, strong) != KPK_WIN;
  return false;
}

bool kpk_drawn(const Position& pos) {
  // A king and pawn against a king are three men.
  if (popcount(pos.occupied) != 3) return false;
  const Material m[2] = {material_of(pos, WHITE), material_of(pos, BLACK)};
  return kpk_drawn(pos, m);
}

int scale_factor(const Position& pos, int v) {
  // Every rule below needs a side with at most two men, a side without pawns, or a board
  // without knights, rooks and queens; most positions of a game are none of these.
  const Bitboard* p = pos.pieces;
  const Bitboard knights_rooks_queens = p[make_piece(WHITE, KNIGHT)] | p[make_piece(WHITE, ROOK)] |
                                        p[make_piece(WHITE, QUEEN)] | p[make_piece(BLACK, KNIGHT)] |
                                        p[make_piece(BLACK, ROOK)] | p[make_piece(BLACK, QUEEN)];
  if (p[make_piece(WHITE, PAWN)] && p[make_piece(BLACK, PAWN)] && knights_rooks_queens &&
      popcount(pos.by_color[WHITE]) > 2 && popcount(pos.by_color[BLACK]) > 2)
    return SCALE_NORMAL;

  Material m[2] = {material_of(pos, WHITE), material_of(pos, BLACK)};

  // krpkr_draw checks for a missing king itself.
  if (kpk_drawn(pos, m)) return 0;

  int s = v > 0 ? WHITE : BLACK;
  int w = s ^ 1;
  if (wrong_bishop(pos, s, m[s], m[w])) return 0;

  int r = krpkr_draw(pos, s);
  if (r != SCALE_NORMAL) return r;

  if (m[s].pawns == 0) {
    int d = 9 * (m[s].queens - m[w].queens) + 3 * (m[s].knights + m[s].bishops - m[w].knights - m[w].bishops) +
            5 * (m[s].rooks - m[w].rooks);
    // Without pawns a small edge rarely wins: a minor piece up is a draw, a rook up needs technique.
    if (d <= 3) return 16;
    if (d <= 5) return 64;
    if (d <= 8) return 128;
  }

  if (m[WHITE].bishops == 1 && m[BLACK].bishops == 1 &&
      m[WHITE].knights + m[WHITE].rooks + m[WHITE].queens + m[BLACK].knights + m[BLACK].rooks + m[BLACK].queens == 0 &&
      is_dark(lsb(pos.pieces[make_piece(WHITE, BISHOP)])) != is_dark(lsb(pos.pieces[make_piece(BLACK, BISHOP)]))) {
    int pawns = m[WHITE].pawns + m[BLACK].pawns;
    if (pawns <= 2) return 32;
    if (pawns <= 4) return 96;
    return 160;
  }
  return SCALE_NORMAL;
}
