// The hidden layer kept per ply, brought up to date lazily from the moves' men, and the
// output layer.
#include <cstring>

#include "nnue/kernels.h"
#include "nnue/accumulator.h"

namespace {

inline const int16_t* weight_row(const Network& net, int perspective, int piece, int square) {
  return net.ft_weights + nnue_feature(perspective, piece, square) * NNUE_HIDDEN;
}

// The child's values from its parent's and the child's move.
void apply_dirty(const Network& net, const Accumulator& parent, Accumulator& child) {
  const DirtyPieces& d = child.dirty;
  for (int persp = WHITE; persp <= BLACK; ++persp) {
    // Loops of a fixed two steps: over the counts themselves, compilers vectorise the
    // loops for four or more rows, which a move never has, and the test costs more than the rows.
    const int16_t* added[2];
    const int16_t* removed[2];
    for (int k = 0; k < 2; ++k)
      if (k < d.added_count) added[k] = weight_row(net, persp, d.added_piece[k], d.added_square[k]);
    for (int k = 0; k < 2; ++k)
      if (k < d.removed_count) removed[k] = weight_row(net, persp, d.removed_piece[k], d.removed_square[k]);
    update_rows(child.values[persp], parent.values[persp], added, d.added_count, removed, d.removed_count);
  }
  child.computed = true;
}

inline void add_piece(DirtyPieces& d, int piece, int square) {
  d.added_piece[d.added_count] = static_cast<uint8_t>(piece);
  d.added_square[d.added_count++] = static_cast<uint8_t>(square);
}

inline void remove_piece(DirtyPieces& d, int piece, int square) {
  d.removed_piece[d.removed_count] = static_cast<uint8_t>(piece);
  d.removed_square[d.removed_count++] = static_cast<uint8_t>(square);
}

// The entry on top must belong to pos before a child is pushed on it: a search that
// starts on a new position, or a network that changed, finds it stale.
// An entry with the right key that is not yet computed still has its chain of moves
// below it, which the lazy update walks; only an entry of another position is rebuilt.
inline void ensure_current(AccumulatorStack& st, const Position& pos) {
  Accumulator& top = st.entries[st.top];
  if (top.key != pos.key) nnue_refresh(nnue_network, pos, top);
}

}  // namespace

void nnue_refresh(const Network& net, const Position& pos, Accumulator& acc) {
  for (int persp = WHITE; persp <= BLACK; ++persp) {
    int16_t* v = acc.values[persp];
    std::memcpy(v, net.ft_bias, sizeof net.ft_bias);
    // Up to two rows a call; a position has about thirty men.
    const int16_t* rows[2];
    int n = 0;
    for (Bitboard b = pos.occupied; b;) {
      const int sq = pop_lsb(b);
      rows[n++] = weight_row(net, persp, pos.board[sq], sq);
      if (n == 2) {
        update_rows(v, v, rows, 2, nullptr, 0);
        n = 0;
      }
    }
    if (n) update_rows(v, v, rows, n, nullptr, 0);
  }
  acc.key = pos.key;
  acc.computed = true;
}

int nnue_output(const Network& net, const Accumulator& acc, int side, int bucket) {
  const int16_t* w = net.out_weights[bucket];
  const int32_t sum = screlu_dot_pair(acc.values[side], acc.values[side ^ 1], w);
  // The sum is in QA * QA * QB units; one QA off gives the bias's QA * QB units.
  const int64_t v = int64_t(sum) / NNUE_QA + net.out_bias[bucket];
  return static_cast<int>(v * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

int nnue_evaluate_full(const Position& pos) {
  // The caller's own: two threads evaluating at once must not share a scratch entry.
  Accumulator acc;
  nnue_refresh(nnue_network, pos, acc);
  return nnue_output(nnue_network, acc, pos.side, nnue_bucket(pos));
}

void nnue_push(AccumulatorStack& st, const Position& pos, Move m) {
  ensure_current(st, pos);
  Accumulator& e = st.entries[++st.top];
  e.computed = false;
  DirtyPieces& d = e.dirty;
  d.added_count = d.removed_count = 0;
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);
  const int us = pos.side;
  const int p = pos.board[from];
  if (kind == KIND_CASTLE_KING || kind == KIND_CASTLE_QUEEN) {
    // In Chess960 either man may stay where it is; its removal and addition cancel.
    const int i = castling_index(us, m);
    const int rook = make_piece(us, ROOK);
    remove_piece(d, p, from);
    remove_piece(d, rook, pos.castling_rules[i].rook_from);
    add_piece(d, p, to);
    add_piece(d, rook, CASTLING_ROOK_TO[i]);
    return;
  }
  remove_piece(d, p, from);
  if (kind == KIND_EN_PASSANT)
    remove_piece(d, make_piece(us ^ 1, PAWN), to ^ 8);
  else if (pos.board[to] != NO_PIECE)
    remove_piece(d, pos.board[to], to);
  add_piece(d, is_promotion(m) ? make_piece(us, promotion_type(m)) : p, to);
}

void nnue_push_null(AccumulatorStack& st, const Position& pos) {
  ensure_current(st, pos);
  Accumulator& e = st.entries[++st.top];
  e.computed = false;
  e.dirty.added_count = e.dirty.removed_count = 0;
}

void nnue_reset(AccumulatorStack& st) {
  for (Accumulator& e : st.entries) {
    e.key = 0;
    e.computed = false;
  }
  st.top = 0;
}

int nnue_evaluate(AccumulatorStack& st, const Position& pos) {
  Accumulator& top = st.entries[st.top];
  if (top.key != pos.key) {
    nnue_refresh(nnue_network, pos, top);
  } else if (!top.computed) {
    int j = st.top - 1;
    while (j > 0 && !st.entries[j].computed) --j;
    if (!st.entries[j].computed) {
      nnue_refresh(nnue_network, pos, top);
    } else {
      for (int k = j + 1; k <= st.top; ++k) apply_dirty(nnue_network, st.entries[k - 1], st.entries[k]);
    }
  }
  return nnue_output(nnue_network, top, pos.side, nnue_bucket(pos));
}
