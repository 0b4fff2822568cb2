// Swap-list exchange: each side recaptures with its least valuable attacker and may stop.
#include "ordering/see.h"

#include "movegen/attacks.h"

namespace {

// By the type of the attacker just used.
constexpr bool UNCOVERS_DIAGONAL[6] = {true, false, true, false, true, true};
constexpr bool UNCOVERS_STRAIGHT[6] = {false, false, false, true, true, true};

}  // namespace

int32_t see(const Position& pos, Move m) {
  const int from = move_from(m);
  const int to = move_to(m);
  const Bitboard* pc = pos.pieces;

  int32_t gain[SEE_SWAP_LIST];
  gain[0] = see_bound(pos, m);  // the piece taken first

  // The en-passant victim stays in occ: it still blocks rays through its square.
  Bitboard occ = pos.occupied ^ square_bb(from);
  const Bitboard diag = pc[BISHOP] | pc[QUEEN] | pc[6 + BISHOP] | pc[6 + QUEEN];
  const Bitboard straight = pc[ROOK] | pc[QUEEN] | pc[6 + ROOK] | pc[6 + QUEEN];

  // A slider kind with no piece on the square's empty-board rays can attack it neither now
  // nor through a square that the exchange opens: its lookups, and their cache misses, are
  // skipped for the whole exchange.
  const bool diag_near = (bishop_rays[to] & diag) != 0;
  const bool straight_near = (rook_rays[to] & straight) != 0;

  Bitboard attackers = (diag_near ? bishop_attacks(to, occ) & diag : 0) |
                       (straight_near ? rook_attacks(to, occ) & straight : 0) |
                       (king_attacks[to] & (pc[KING] | pc[6 + KING])) |
                       (knight_attacks[to] & (pc[KNIGHT] | pc[6 + KNIGHT])) |
                       (pawn_attacks[BLACK][to] & pc[PAWN]) | (pawn_attacks[WHITE][to] & pc[6 + PAWN]);
  attackers &= occ;

  int side = pos.side ^ 1;
  int on_square = SEE_TYPE_OF_CODE[pos.board[from]];
  int d = 0;
  while (d < SEE_SWAP_LIST - 1) {
    ++d;
    // Used attackers have left attackers, so the colour's set tells whether any is left.
    const Bitboard side_attackers = attackers & pos.by_color[side];
    if (!side_attackers) break;
    gain[d] = see_piece_values[on_square] - gain[d - 1];

    const Bitboard* own = pc + side * 6;
    int type = PAWN;
    while (!(side_attackers & own[type])) ++type;
    const Bitboard candidates = side_attackers & own[type];

    Bitboard used = candidates & (0 - candidates);
    attackers ^= used;
    occ ^= used;
    // Only a line through the square can open: a pawn or bishop stood on a diagonal, a rook
    // on a rank or file, a queen or king on either, and a knight on neither.
    if (UNCOVERS_DIAGONAL[type] && diag_near) attackers |= bishop_attacks(to, occ) & diag;
    if (UNCOVERS_STRAIGHT[type] && straight_near) attackers |= rook_attacks(to, occ) & straight;
    attackers &= occ;
    side ^= 1;
    on_square = type;
  }
  // When the list was cut the last entry was never answered; it is dropped like the
  // entry of a side without attackers.
  for (int k = d - 1; k >= 1; --k) {
    int32_t stop_here = -gain[k - 1];
    gain[k - 1] = -(stop_here > gain[k] ? stop_here : gain[k]);
  }
  return gain[0];
}
