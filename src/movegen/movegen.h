// Pseudo-legal, tactical and legal move generation in a fixed order.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "movegen/attacks.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct MoveList {
  Move moves[MAX_MOVES];
  int32_t count;
};

// ---- Functions -------------------------------------------------------------

// Every generator appends to a caller's buffer of MAX_MOVES entries and returns the end.
// A position that could yield more than MAX_MOVES moves is generated into a larger
// scratch buffer and cut at MAX_MOVES, so no buffer is ever overrun.
Move* generate_pawn_moves(const Position& pos, Move* list, Bitboard push_target, bool no_pushes);
Move* generate_piece_moves(const Position& pos, Move* list, int type, Bitboard target);
Move* generate_castling_moves(const Position& pos, Move* list);
Move* generate_all_moves(const Position& pos, Move* list);
Move* generate_tactical_moves(const Position& pos, Move* list);
// The moves of generate_all_moves that neither capture nor promote, in the same order.
Move* generate_quiet_moves(const Position& pos, Move* list);
void generate_legal_moves(Position& pos, MoveList& list);

// Whether the move is one that generate_all_moves lists for the position: the test for a
// move that comes from anywhere but the generator (the transposition table, which other
// positions and other threads write), before make_move may see it.
bool is_pseudo_legal(const Position& pos, Move m);

// Upper bound of the pseudo-legal moves of the side to move, from its material alone: a
// pawn on the seventh has twelve moves. Lists of positions above MAX_MOVES are cut there.
inline int move_bound(const Position& pos) {
  const Bitboard* p = pos.pieces + pos.side * 6;
  return 12 * popcount(p[PAWN]) + 8 * popcount(p[KNIGHT]) + 13 * popcount(p[BISHOP]) + 14 * popcount(p[ROOK]) +
         27 * popcount(p[QUEEN]) + 8 * popcount(p[KING]) + 2;
}

// The engine's one legality test, applied right after make_move: the side that moved
// must still have a king, and it must not be attacked.
inline bool mover_king_safe(const Position& pos) {
  int mover = pos.side ^ 1;
  Bitboard k = pos.pieces[make_piece(mover, KING)];
  return k && !is_square_attacked(lsb(k), pos.side, pos.occupied, pos);
}

// Whether the side to move is in check; a side without a king is not.
inline bool in_check(const Position& pos) {
  Bitboard k = pos.pieces[make_piece(pos.side, KING)];
  return k && is_square_attacked(lsb(k), pos.side ^ 1, pos.occupied, pos);
}

inline bool move_listed(const MoveList& list, Move m) {
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == m) return true;
  return false;
}

// Whether m is one of the legal moves of pos.
inline bool move_is_legal(Position& pos, Move m) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  return move_listed(legal, m);
}
