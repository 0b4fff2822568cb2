#include "movegen/movegen.h"

#include <cstring>

namespace {

constexpr Bitboard RANK_BB[8] = {RANK_1_BB,       RANK_1_BB << 8,  RANK_1_BB << 16, RANK_1_BB << 24,
                                 RANK_1_BB << 32, RANK_1_BB << 40, RANK_1_BB << 48, RANK_1_BB << 56};

// The most moves a side can have on a board of at most 32 men (the FEN reader's limit):
// thirty men that each reach at most 27 squares, the king's eight and two castlings.
constexpr int MAX_PSEUDO_MOVES = 30 * 27 + 8 + 2;

inline Bitboard forward(Bitboard b, int us) { return us == WHITE ? b << 8 : b >> 8; }

// Diagonal steps per colour: the first towards file a for White and file h for Black.
inline Bitboard diag_first(Bitboard b, int us) { return us == WHITE ? (b & ~FILE_A_BB) << 7 : (b & ~FILE_H_BB) >> 7; }
inline Bitboard diag_second(Bitboard b, int us) { return us == WHITE ? (b & ~FILE_H_BB) << 9 : (b & ~FILE_A_BB) >> 9; }

inline Move* emit_promotions(Move* list, int from, int to, int base_kind) {
  list[0] = encode_move(from, to, base_kind + 3);
  list[1] = encode_move(from, to, base_kind + 2);
  list[2] = encode_move(from, to, base_kind + 1);
  list[3] = encode_move(from, to, base_kind);
  return list + 4;
}

// Destinations come from shifting the whole pawn set, so the origin is the destination
// minus the same step.
inline Move* emit_pawn_set(Move* list, Bitboard dests, int step, int kind) {
  while (dests) {
    int to = pop_lsb(dests);
    *list++ = encode_move(to - step, to, kind);
  }
  return list;
}

inline Move* emit_promotion_set(Move* list, Bitboard dests, int step, int base_kind) {
  while (dests) {
    int to = pop_lsb(dests);
    list = emit_promotions(list, to - step, to, base_kind);
  }
  return list;
}

// Upper bound of the tactical moves of the side to move, from its material alone: a pawn
// on the seventh has twelve moves, all of them tactical; sliders capture at most once per
// direction.
inline int tactical_bound(const Position& pos) {
  const Bitboard* p = pos.pieces + pos.side * 6;
  return 12 * popcount(p[PAWN]) + 8 * popcount(p[KNIGHT]) + 4 * popcount(p[BISHOP]) + 4 * popcount(p[ROOK]) +
         8 * popcount(p[QUEEN]) + 8 * popcount(p[KING]);
}

Move* generate_tactical_unbounded(const Position& pos, Move* list) {
  const int us = pos.side;
  const Bitboard target = pos.by_color[us ^ 1];
  list = generate_pawn_moves(pos, list, target, true);
  for (int type = KNIGHT; type <= KING; ++type) list = generate_piece_moves(pos, list, type, target);
  const Bitboard rank7 = RANK_BB[us == WHITE ? 6 : 1];
  const Bitboard pushes = forward(pos.pieces[make_piece(us, PAWN)] & rank7, us) & ~pos.occupied;
  return emit_promotion_set(list, pushes, us == WHITE ? 8 : -8, KIND_PROMO_N);
}

// Positions with far more pieces than a game can have are generated into a scratch buffer
// that holds any board the FEN reader accepts, and cut at the bound, so no caller's buffer
// is overrun. Kept out of line so that the common path reserves no scratch space.
__attribute__((noinline)) Move* generate_bounded(const Position& pos, Move* list,
                                                 Move* (*generate)(const Position&, Move*)) {
  Move scratch[MAX_PSEUDO_MOVES];
  int n = static_cast<int>(generate(pos, scratch) - scratch);
  if (n > MAX_MOVES) n = MAX_MOVES;
  std::memcpy(list, scratch, sizeof(Move) * static_cast<size_t>(n));
  return list + n;
}

Move* generate_all_unbounded(const Position& pos, Move* list) {
  const Bitboard target = ~pos.by_color[pos.side];
  list = generate_pawn_moves(pos, list, target, false);
  for (int type = KNIGHT; type <= KING; ++type) list = generate_piece_moves(pos, list, type, target);
  return generate_castling_moves(pos, list);
}

// The single steps that do not promote, then the double steps, onto push_target.
inline Move* emit_pawn_steps(const Position& pos, Move* list, Bitboard push_target) {
  const int us = pos.side;
  const Bitboard pawns = pos.pieces[make_piece(us, PAWN)];
  const Bitboard empty = ~pos.occupied;
  const int up = us == WHITE ? 8 : -8;
  const Bitboard single = forward(pawns, us) & empty;
  list = emit_pawn_set(list, single & ~RANK_BB[us == WHITE ? 7 : 0] & push_target, up, KIND_QUIET);
  const Bitboard twice = forward(single & RANK_BB[us == WHITE ? 2 : 5], us) & empty & push_target;
  return emit_pawn_set(list, twice, 2 * up, KIND_DOUBLE_PUSH);
}

// The pawn steps and piece moves to empty squares, then castling: the order of the full
// generator with its captures and promotions left out, without making them first.
Move* generate_quiet_unbounded(const Position& pos, Move* list) {
  const Bitboard empty = ~pos.occupied;
  list = emit_pawn_steps(pos, list, empty);
  for (int type = KNIGHT; type <= KING; ++type) list = generate_piece_moves(pos, list, type, empty);
  return generate_castling_moves(pos, list);
}

// Kept out of line: most calls stop at the rights or the empty squares, and need none of
// the registers the attack tests take.
__attribute__((noinline)) bool path_attacked(const Position& pos, Bitboard path, int by) {
  while (path)
    if (is_square_attacked(pop_lsb(path), by, pos.occupied, pos)) return true;
  return false;
}

}  // namespace

Move* generate_pawn_moves(const Position& pos, Move* list, Bitboard push_target, bool no_pushes) {
  const int us = pos.side;
  const Bitboard pawns = pos.pieces[make_piece(us, PAWN)];
  const Bitboard enemies = pos.by_color[us ^ 1];
  const Bitboard empty = ~pos.occupied;
  const Bitboard rank7 = RANK_BB[us == WHITE ? 6 : 1];
  const Bitboard rank8 = RANK_BB[us == WHITE ? 7 : 0];
  const int up = us == WHITE ? 8 : -8;
  const int first = us == WHITE ? 7 : -7;
  const int second = us == WHITE ? 9 : -9;

  if (!no_pushes) {
    list = emit_promotion_set(list, forward(pawns & rank7, us) & empty, up, KIND_PROMO_N);
    list = emit_pawn_steps(pos, list, push_target);
  }

  const Bitboard cap1 = diag_first(pawns, us) & enemies;
  const Bitboard cap2 = diag_second(pawns, us) & enemies;
  list = emit_promotion_set(list, cap1 & rank8, first, KIND_PROMO_CAPTURE_N);
  list = emit_promotion_set(list, cap2 & rank8, second, KIND_PROMO_CAPTURE_N);
  list = emit_pawn_set(list, cap1 & ~rank8, first, KIND_CAPTURE);
  list = emit_pawn_set(list, cap2 & ~rank8, second, KIND_CAPTURE);

  if (pos.ep_square != NO_SQUARE) {
    Bitboard attackers = pawns & pawn_attacks[us ^ 1][pos.ep_square];
    while (attackers) *list++ = encode_move(pop_lsb(attackers), pos.ep_square, KIND_EN_PASSANT);
  }
  return list;
}

Move* generate_piece_moves(const Position& pos, Move* list, int type, Bitboard target) {
  const int us = pos.side;
  const Bitboard enemies = pos.by_color[us ^ 1];
  const Bitboard own = pos.by_color[us];
  Bitboard pieces = pos.pieces[make_piece(us, type)];
  while (pieces) {
    const int from = pop_lsb(pieces);
    Bitboard dests = attacks_by_type(type, from, us, pos.occupied) & ~own & target;
    while (dests) {
      const int to = pop_lsb(dests);
      *list++ = encode_move(from, to, (enemies & square_bb(to)) ? KIND_CAPTURE : KIND_QUIET);
    }
  }
  return list;
}

// The king's path is tested with the king and the rook still in place. That is enough:
// an attack through the king's square would hit the king itself, and one through the
// rook's square would hit the king's target once the rook has gone, which the legality
// test after make_move sees.
Move* generate_castling_moves(const Position& pos, Move* list) {
  const int us = pos.side;
  for (int i = us * 2; i < us * 2 + 2; ++i) {
    const CastlingRule& c = pos.castling_rules[i];
    if ((pos.castling & (1 << i)) && !(pos.occupied & c.must_be_empty) && !path_attacked(pos, c.king_path, us ^ 1))
      *list++ = c.move;
  }
  return list;
}

Move* generate_all_moves(const Position& pos, Move* list) {
  if (move_bound(pos) <= MAX_MOVES) return generate_all_unbounded(pos, list);
  return generate_bounded(pos, list, generate_all_unbounded);
}

Move* generate_tactical_moves(const Position& pos, Move* list) {
  if (tactical_bound(pos) <= MAX_MOVES) return generate_tactical_unbounded(pos, list);
  return generate_bounded(pos, list, generate_tactical_unbounded);
}

Move* generate_quiet_moves(const Position& pos, Move* list) {
  if (move_bound(pos) <= MAX_MOVES) return generate_quiet_unbounded(pos, list);
  // A list cut at MAX_MOVES keeps the quiet moves among the first MAX_MOVES of all moves.
  Move* end = generate_all_moves(pos, list);
  Move* out = list;
  for (Move* p = list; p < end; ++p)
    if (move_kind(*p) <= KIND_CASTLE_QUEEN) *out++ = *p;
  return out;
}

bool is_pseudo_legal(const Position& pos, Move m) {
  if (m == MOVE_NONE || m == MOVE_NULL) return false;
  const int us = pos.side;
  const int from = move_from(m);
  const int to = move_to(m);
  const int kind = move_kind(m);
  const int mover = pos.board[from];
  // Kinds 6 and 7 are never used.
  if (mover == NO_PIECE || piece_color(mover) != us || kind == 6 || kind == 7) return false;
  const int type = piece_type(mover);
  if (kind == KIND_CASTLE_KING || kind == KIND_CASTLE_QUEEN) {
    const int i = castling_index(us, m);
    const CastlingRule& c = pos.castling_rules[i];
    return (pos.castling & (1 << i)) && m == c.move && !(pos.occupied & c.must_be_empty) &&
           !path_attacked(pos, c.king_path, us ^ 1);
  }
  const Bitboard to_bb = square_bb(to);
  if (kind == KIND_EN_PASSANT) return type == PAWN && to == pos.ep_square && (pawn_attacks[us][from] & to_bb);
  const int target = pos.board[to];
  const bool capture = is_capture(m);
  if (capture ? target == NO_PIECE || piece_color(target) == us : target != NO_PIECE) return false;
  if (type != PAWN)
    return (kind == KIND_QUIET || kind == KIND_CAPTURE) && (attacks_by_type(type, from, us, pos.occupied) & to_bb);
  // A pawn promotes exactly when it reaches the last rank.
  if ((rank_of(to) == (us == WHITE ? 7 : 0)) != is_promotion(m)) return false;
  if (capture) return (pawn_attacks[us][from] & to_bb) != 0;
  const int up = us == WHITE ? 8 : -8;
  if (kind == KIND_DOUBLE_PUSH)
    return rank_of(from) == (us == WHITE ? 1 : 6) && to == from + 2 * up && pos.board[from + up] == NO_PIECE;
  return to == from + up;
}

void generate_legal_moves(Position& pos, MoveList& list) {
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  list.count = 0;
  for (Move* m = moves; m < end; ++m) {
    make_move(pos, *m);
    bool legal = mover_king_safe(pos);
    unmake_move(pos, *m);
    if (legal) list.moves[list.count++] = *m;
  }
}
