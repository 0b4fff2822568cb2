#include <cstddef>
#include <cstring>

#include "position/position.h"
#include "position/pst_table.h"

namespace {

// The colour is passed in: callers know it, and deriving it from the code costs a division.
inline void remove_piece(Position& pos, int code, int color, int sq) {
  const Bitboard b = square_bb(sq);
  pos.pieces[code] ^= b;
  pos.by_color[color] ^= b;
  pos.occupied ^= b;
  pos.board[sq] = NO_PIECE;
}

inline void put_piece(Position& pos, int code, int color, int sq) {
  const Bitboard b = square_bb(sq);
  pos.pieces[code] |= b;
  pos.by_color[color] |= b;
  pos.occupied |= b;
  pos.board[sq] = code;
}

inline void shift_piece(Position& pos, int code, int color, int from, int to) {
  const Bitboard b = square_bb(from) | square_bb(to);
  pos.pieces[code] ^= b;
  pos.by_color[color] ^= b;
  pos.occupied ^= b;
  pos.board[from] = NO_PIECE;
  pos.board[to] = code;
}

// King and rook of a castling move, moved in one step: in Chess960 the king may stay where
// it is, land on the rook's square or swap with it, so neither can be moved alone. The
// XORs hold for every overlap because each piece's own squares differ.
inline void castle_pieces(Position& pos, int us, int king_from, int king_to, int rook_from, int rook_to) {
  const int k = make_piece(us, KING), r = make_piece(us, ROOK);
  const Bitboard kb = square_bb(king_from) ^ square_bb(king_to);
  const Bitboard rb = square_bb(rook_from) ^ square_bb(rook_to);
  pos.pieces[k] ^= kb;
  pos.pieces[r] ^= rb;
  pos.by_color[us] ^= kb ^ rb;
  pos.occupied ^= kb ^ rb;
  pos.board[king_from] = NO_PIECE;
  pos.board[rook_from] = NO_PIECE;
  pos.board[king_to] = k;
  pos.board[rook_to] = r;
}

// The three state fields and the two keys lie in the same order in the position and in
// the history entry, and are copied in blocks of the same width both ways: the next
// make reads what the last unmake wrote, and equal widths let those loads forward from
// the pending stores instead of stalling.
static_assert(offsetof(Position, castling) == offsetof(Position, ep_square) + 4 &&
                  offsetof(Position, halfmove_clock) == offsetof(Position, ep_square) + 8 &&
                  offsetof(Position, pawn_key) == offsetof(Position, key) + 8,
              "state fields must stay contiguous");
static_assert(offsetof(UndoEntry, castling) == 4 && offsetof(UndoEntry, halfmove_clock) == 8 &&
                  offsetof(UndoEntry, pawn_key) == offsetof(UndoEntry, key) + 8,
              "undo fields must stay contiguous");

inline void save_state(const Position& pos, UndoEntry& e) {
  std::memcpy(&e.ep_square, &pos.ep_square, 12);
  e.captured = 6;
  std::memcpy(&e.key, &pos.key, 16);
}

inline void restore_state(Position& pos, const UndoEntry& e) {
  std::memcpy(&pos.ep_square, &e.ep_square, 12);
  std::memcpy(&pos.key, &e.key, 16);
}

// Pushes the state a move changes and returns the key with the side to move, the old
// rights and any en-passant file taken out. The history entry is counted here rather than
// beside fullmove_number at the end: the compiler would merge the two neighbouring
// counters into one wide store, which the next unmake's narrow accesses cannot forward.
inline uint64_t open_move(Position& pos, UndoEntry& e) {
  ++pos.history_len;
  save_state(pos, e);
  uint64_t key = pos.key ^ zobrist_side ^ zobrist_castling[pos.castling];
  if (pos.ep_square != NO_SQUARE) {
    key ^= zobrist_ep[pos.ep_square & 7];
    pos.ep_square = NO_SQUARE;
  }
  return key;
}

// The rights lost by the squares the move touched, the side to move, and the running key
// and score.
inline void close_move(Position& pos, int from, int to, uint64_t key, Score pst) {
  const int32_t castling = pos.castling & pos.castling_mask[from] & pos.castling_mask[to];
  pos.castling = castling;
  pos.key = key ^ zobrist_castling[castling];
  pos.fullmove_number += pos.side;
  pos.side ^= 1;
  pos.pst_total = pst;
}

// Quiet moves and plain captures are most of every tree; they take this short path with
// few live values, the special kinds the general one below.
inline void make_simple(Position& pos, Move m) {
  const int from = move_from(m), to = move_to(m);
  const int us = pos.side, them = us ^ 1;
  const int p = pos.board[from];
  const bool pawn_moves = p == make_piece(us, PAWN);
  UndoEntry& e = pos.history[pos.history_len];
  uint64_t key = open_move(pos, e);
  const uint64_t z = zobrist_piece[p][from] ^ zobrist_piece[p][to];
  key ^= z;
  if (pawn_moves) pos.pawn_key ^= z;
  Score pst = pos.pst_total + pst_score[p][to] - pst_score[p][from];
  pos.halfmove_clock = pawn_moves ? 0 : pos.halfmove_clock + 1;

  const int c = pos.board[to];
  if (c != NO_PIECE) {
    e.captured = c - 6 * them;
    // The mover lands on this square next, so only the bitboards change here.
    pos.pieces[c] ^= square_bb(to);
    pos.by_color[them] ^= square_bb(to);
    pos.occupied ^= square_bb(to);
    key ^= zobrist_piece[c][to];
    if (c == make_piece(them, PAWN)) pos.pawn_key ^= zobrist_piece[c][to];
    pst -= pst_score[c][to];
    pos.halfmove_clock = 0;
  }
  shift_piece(pos, p, us, from, to);
  close_move(pos, from, to, key, pst);
}

}  // namespace

void make_move(Position& pos, Move m) {
  const int kind = move_kind(m);
  if (kind == KIND_QUIET || kind == KIND_CAPTURE) {
    make_simple(pos, m);
    return;
  }
  const int from = move_from(m), to = move_to(m);
  const int us = pos.side, them = us ^ 1;
  const int p = pos.board[from];
  const bool pawn_moves = p == make_piece(us, PAWN);
  UndoEntry& e = pos.history[pos.history_len];
  uint64_t key = open_move(pos, e);
  uint64_t pawn_key = pos.pawn_key;
  Score pst = pos.pst_total;
  pos.halfmove_clock = pawn_moves ? 0 : pos.halfmove_clock + 1;

  if (kind & 4) {
    // The en-passant victim stands beside the mover, one rank behind the target square.
    const int cap_sq = kind == KIND_EN_PASSANT ? (to ^ 8) : to;
    const int c = pos.board[cap_sq];
    e.captured = c - 6 * them;
    remove_piece(pos, c, them, cap_sq);
    key ^= zobrist_piece[c][cap_sq];
    if (c == make_piece(them, PAWN)) pawn_key ^= zobrist_piece[c][cap_sq];
    pst -= pst_score[c][cap_sq];
    pos.halfmove_clock = 0;
  }

  if (kind & 8) {
    remove_piece(pos, p, us, from);
    key ^= zobrist_piece[p][from];
    pawn_key ^= zobrist_piece[p][from];
    pst -= pst_score[p][from];
    const int q = make_piece(us, promotion_type(m));
    put_piece(pos, q, us, to);
    key ^= zobrist_piece[q][to];
    pst += pst_score[q][to];
  } else if (kind == KIND_CASTLE_KING || kind == KIND_CASTLE_QUEEN) {
    const int i = castling_index(us, m);
    const int r = make_piece(us, ROOK);
    const int rf = pos.castling_rules[i].rook_from, rt = CASTLING_ROOK_TO[i];
    castle_pieces(pos, us, from, to, rf, rt);
    key ^= zobrist_piece[p][from] ^ zobrist_piece[p][to] ^ zobrist_piece[r][rf] ^ zobrist_piece[r][rt];
    pst += pst_score[p][to] - pst_score[p][from] + pst_score[r][rt] - pst_score[r][rf];
  } else {
    shift_piece(pos, p, us, from, to);
    const uint64_t z = zobrist_piece[p][from] ^ zobrist_piece[p][to];
    key ^= z;
    if (pawn_moves) pawn_key ^= z;
    pst += pst_score[p][to] - pst_score[p][from];
    if (kind == KIND_DOUBLE_PUSH) {
      pos.ep_square = (from + to) >> 1;
      key ^= zobrist_ep[pos.ep_square & 7];
    }
  }

  pos.pawn_key = pawn_key;
  close_move(pos, from, to, key, pst);
}

void unmake_move(Position& pos, Move m) {
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);
  if (kind == KIND_QUIET || kind == KIND_CAPTURE) {
    const UndoEntry& e = pos.history[--pos.history_len];
    const int them = pos.side, us = them ^ 1;
    const int x = pos.board[to];
    pos.side = us;
    shift_piece(pos, x, us, to, from);
    Score pst = pos.pst_total + pst_score[x][from] - pst_score[x][to];
    if (kind == KIND_CAPTURE) {
      const int c = make_piece(them, e.captured);
      put_piece(pos, c, them, to);
      pst += pst_score[c][to];
    }
    restore_state(pos, e);
    pos.fullmove_number -= us;
    pos.pst_total = pst;
    return;
  }
  const UndoEntry& e = pos.history[--pos.history_len];
  const int them = pos.side, us = them ^ 1;
  pos.side = us;
  Score pst = pos.pst_total;

  if (kind == KIND_CASTLE_KING || kind == KIND_CASTLE_QUEEN) {
    // The rules stay fixed for the game, so the rook's start is known although the move
    // cleared the right.
    const int i = castling_index(us, m);
    const int r = make_piece(us, ROOK), k = make_piece(us, KING);
    const int rf = pos.castling_rules[i].rook_from, rt = CASTLING_ROOK_TO[i];
    castle_pieces(pos, us, to, from, rt, rf);
    pst += pst_score[k][from] - pst_score[k][to] + pst_score[r][rf] - pst_score[r][rt];
  } else if (kind & 8) {
    const int x = pos.board[to];
    remove_piece(pos, x, us, to);
    pst -= pst_score[x][to];
    const int pawn = make_piece(us, PAWN);
    put_piece(pos, pawn, us, from);
    pst += pst_score[pawn][from];
  } else {
    const int x = pos.board[to];
    shift_piece(pos, x, us, to, from);
    pst += pst_score[x][from] - pst_score[x][to];
  }

  if (kind & 4) {
    const int cap_sq = kind == KIND_EN_PASSANT ? (to ^ 8) : to;
    const int c = make_piece(them, e.captured);
    put_piece(pos, c, them, cap_sq);
    pst += pst_score[c][cap_sq];
  }

  restore_state(pos, e);
  pos.fullmove_number -= us;
  pos.pst_total = pst;
}

void make_null_move(Position& pos) {
  save_state(pos, pos.history[pos.history_len]);
  if (pos.ep_square != NO_SQUARE) {
    pos.key ^= zobrist_ep[pos.ep_square & 7];
    pos.ep_square = NO_SQUARE;
  }
  pos.key ^= zobrist_side;
  pos.side ^= 1;
  pos.halfmove_clock++;
  pos.history_len++;
}

void unmake_null_move(Position& pos) {
  pos.side ^= 1;
  restore_state(pos, pos.history[--pos.history_len]);
}
