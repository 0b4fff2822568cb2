// The Polyglot position key, computed from scratch: books are keyed by it, not by our Zobrist keys.
#include "book/book.h"

namespace {

// Polyglot orders its piece kinds black-then-white for each type, pawn first.
constexpr int polyglot_kind(int piece) { return 2 * piece_type(piece) + (piece_color(piece) == WHITE ? 1 : 0); }

// Castling bits of the position in Polyglot's order: white K, white Q, black K, black Q.
constexpr int CASTLE_BITS[4] = {1, 2, 4, 8};

// Polyglot hashes the en-passant file only when a pawn of the mover stands ready to take,
// so that a double push without a capturing pawn leaves the key of the plain position.
bool ep_capture_possible(const Position& pos) {
  int ep = pos.ep_square;
  if (ep < 0 || ep >= 64) return false;
  int file = file_of(ep);
  if (pos.side == WHITE) {
    Bitboard pawns = pos.pieces[make_piece(WHITE, PAWN)];
    if (ep < 9) return false;
    return (file != 0 && (pawns & square_bb(ep - 9))) || (file != 7 && (pawns & square_bb(ep - 7)));
  }
  Bitboard pawns = pos.pieces[make_piece(BLACK, PAWN)];
  if (ep > 54) return false;
  return (file != 0 && (pawns & square_bb(ep + 7))) || (file != 7 && (pawns & square_bb(ep + 9)));
}

}  // namespace

uint64_t polyglot_key(const Position& pos) {
  uint64_t k = 0;
  for (int piece = 0; piece < 12; ++piece) {
    Bitboard b = pos.pieces[piece];
    while (b) k ^= POLYGLOT_RANDOM64[64 * polyglot_kind(piece) + pop_lsb(b)];
  }
  for (int i = 0; i < 4; ++i)
    if (pos.castling & CASTLE_BITS[i]) k ^= POLYGLOT_RANDOM64[POLYGLOT_CASTLE_OFFSET + i];
  if (ep_capture_possible(pos)) k ^= POLYGLOT_RANDOM64[POLYGLOT_EP_OFFSET + file_of(pos.ep_square)];
  if (pos.side == WHITE) k ^= POLYGLOT_RANDOM64[POLYGLOT_TURN_OFFSET];
  return k;
}
