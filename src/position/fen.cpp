#include <cstddef>
#include <cstring>

#include "position/position.h"
#include "position/pst_table.h"

namespace {

// Clock fields beyond this are clamped: only "at least 100" matters to the rules, and the
// clamp keeps the digit loop free of overflow.
constexpr int32_t CLOCK_LIMIT = 1000000;

struct Material {
  int kings[2];
  int total;
};

// More than thirty-two men or a second king of one colour is no position of a game; the
// bound keeps every move list and exchange list the engine builds within its buffer.
bool material_allows(const Material& m, int color, int type) {
  return m.total < 32 && (type != KING || m.kings[color] == 0);
}

void put_piece(Position& pos, int code, int sq) {
  Bitboard b = square_bb(sq);
  pos.pieces[code] |= b;
  pos.by_color[piece_color(code)] |= b;
  pos.occupied |= b;
  pos.board[sq] = code;
  pos.key ^= zobrist_piece[code][sq];
  if (piece_type(code) == PAWN) pos.pawn_key ^= zobrist_piece[code][sq];
  pos.pst_total += pst_score[code][sq];
}

void clear_position(Position& pos) {
  std::memset(&pos, 0, sizeof(Position));
  for (int32_t& sq : pos.board) sq = NO_PIECE;
  for (uint8_t& m : pos.castling_mask) m = 15;
  pos.ep_square = NO_SQUARE;
  pos.fullmove_number = 1;
}

// The rook a castling letter names, or NO_SQUARE. K and Q (X-FEN) take the outermost rook
// on that side of the king, a file letter (Shredder-FEN) the rook on that file; either
// way king and rook must stand on their back rank, the rook on the named side, or the
// right is dropped: make_move moves them without looking, so a right without its pieces
// would corrupt the board. The right index is set as well.
int castling_rook(const Position& pos, char c, int& index) {
  const int color = (c >= 'a' && c <= 'z') ? BLACK : WHITE;
  const char upper = static_cast<char>(color == BLACK ? c - ('a' - 'A') : c);
  const Bitboard back_rank = color == WHITE ? RANK_1_BB : RANK_8_BB;
  const Bitboard king = pos.pieces[make_piece(color, KING)] & back_rank;
  if (!king || !(upper == 'K' || upper == 'Q' || (upper >= 'A' && upper <= 'H'))) return NO_SQUARE;
  const int king_sq = lsb(king);
  const int rook = make_piece(color, ROOK);
  const Bitboard rooks = pos.pieces[rook] & back_rank;
  // The back-rank squares on each side of the king.
  const Bitboard east = back_rank & ~((square_bb(king_sq) << 1) - 1);
  const Bitboard west = back_rank & (square_bb(king_sq) - 1);
  int sq = NO_SQUARE;
  if (upper == 'K') {
    if (rooks & east) sq = msb(rooks & east);
  } else if (upper == 'Q') {
    if (rooks & west) sq = lsb(rooks & west);
  } else {
    const int named = make_square(upper - 'A', rank_of(king_sq));
    if (pos.board[named] == rook) sq = named;
  }
  if (sq != NO_SQUARE) index = color * 2 + (sq < king_sq ? 1 : 0);
  return sq;
}

// The squares from a to b on one rank, both included.
Bitboard rank_span(int a, int b) {
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  return ((square_bb(hi) << 1) - 1) & ~(square_bb(lo) - 1);
}

// Fills the rule and the rights mask of every right that has its rook.
int32_t set_castling(Position& pos, const int rook_sq[4]) {
  int32_t rights = 0;
  for (int i = 0; i < 4; ++i) {
    if (rook_sq[i] == NO_SQUARE) continue;
    const int color = i / 2;
    const int king_from = lsb(pos.pieces[make_piece(color, KING)]);
    const int rook_from = rook_sq[i];
    CastlingRule& r = pos.castling_rules[i];
    r.rook_from = rook_from;
    r.move = encode_move(king_from, CASTLING_KING_TO[i], KIND_CASTLE_KING + (i & 1));
    r.king_path = rank_span(king_from, CASTLING_KING_TO[i]);
    r.must_be_empty = (r.king_path | rank_span(rook_from, CASTLING_ROOK_TO[i])) &
                      ~(square_bb(king_from) | square_bb(rook_from));
    pos.castling_mask[rook_from] &= static_cast<uint8_t>(~(1 << i));
    pos.castling_mask[king_from] &= static_cast<uint8_t>(~(3 << (color * 2)));
    rights |= 1 << i;
  }
  return rights;
}

// An en-passant square is only kept where a double push can have just happened: the
// target and the square the pawn came from are empty and the pushed pawn stands in front.
// Anything else would let an en-passant capture remove a piece that is not there.
bool ep_possible(const Position& pos, int sq) {
  int victim, origin;
  if (pos.side == WHITE) {
    if (rank_of(sq) != 5) return false;
    victim = sq - 8, origin = sq + 8;
  } else {
    if (rank_of(sq) != 2) return false;
    victim = sq + 8, origin = sq - 8;
  }
  return pos.board[sq] == NO_PIECE && pos.board[origin] == NO_PIECE &&
         pos.board[victim] == make_piece(pos.side ^ 1, PAWN);
}

int32_t read_clock(const char*& p) {
  int32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > CLOCK_LIMIT) value = CLOCK_LIMIT;
    ++p;
  }
  while (*p && *p != ' ') ++p;  // a field with other characters keeps its leading digits
  return value;
}

// Fields are separated by exactly one blank.
void step_over_blank(const char*& p) {
  if (*p) ++p;
}

}  // namespace

bool set_fen(Position& pos, const char* text, const char** why) {
  const char* reason = nullptr;
  clear_position(pos);
  Material material = {};
  const char* p = text;
  int base = 56, file = 0;

  for (; *p && *p != ' '; ++p) {
    char c = *p;
    if (c == '/') {
      if (file != 8 || base == 0) {
        reason = "a rank that is not 8 squares, or more than 8 ranks";
        break;
      }
      base -= 8, file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) {
        reason = "a rank of more than 8 squares";
        break;
      }
    } else {
      const char* letter = std::strchr(PIECE_LETTERS, c);
      if (!letter) {
        reason = "a character that is no piece letter, digit or /";
        break;
      }
      if (file > 7) {
        reason = "a rank of more than 8 squares";
        break;
      }
      int code = static_cast<int>(letter - PIECE_LETTERS);
      int color = piece_color(code), type = piece_type(code);
      int rank = rank_of(base);
      if (type == PAWN && (rank == 0 || rank == 7)) {
        reason = "a pawn on the first or last rank";
        break;
      }
      if (!material_allows(material, color, type)) {
        reason = "more than 32 men or a second king";
        break;
      }
      material.kings[color] += type == KING;
      ++material.total;
      put_piece(pos, code, base + file);
      ++file;
    }
  }
  if (!reason && (base != 0 || file != 8)) reason = "fewer than 8 ranks of 8 squares";
  if (reason) {
    if (why) *why = reason;
    // The key always carries the castling number, also for no rights.
    pos.key ^= zobrist_castling[0];
    return false;
  }

  bool ok = true;
  if (*p) {
    step_over_blank(p);
    if (*p == 'b') {
      pos.side = BLACK;
      pos.key ^= zobrist_side;
    }
    if (*p) ++p;
    step_over_blank(p);
    // A later letter for the same right replaces an earlier one; "-" and other
    // characters name no rook and are skipped.
    int rook_sq[4] = {NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE};
    for (; *p && *p != ' '; ++p) {
      int index = 0;
      const int sq = castling_rook(pos, *p, index);
      if (sq != NO_SQUARE) rook_sq[index] = sq;
    }
    pos.castling = set_castling(pos, rook_sq);
    step_over_blank(p);
    if (*p && *p != '-') {
      char f = p[0], r = p[1];
      bool is_square = f >= 'a' && f <= 'h' && r >= '1' && r <= '8' && (p[2] == '\0' || p[2] == ' ');
      if (!is_square) {
        reason = "an en-passant field that names no square";
        ok = false;
      } else if (ep_possible(pos, make_square(f - 'a', r - '1'))) {
        pos.ep_square = make_square(f - 'a', r - '1');
        pos.key ^= zobrist_ep[f - 'a'];
      }
    }
    while (*p && *p != ' ') ++p;
    if (ok) {
      step_over_blank(p);
      pos.halfmove_clock = read_clock(p);
      if (*p) {
        step_over_blank(p);
        pos.fullmove_number = read_clock(p);
      }
    }
  }
  pos.key ^= zobrist_castling[pos.castling];
  if (why) *why = reason;
  return ok;
}

void trim_history(Position& pos, int keep) {
  if (keep < 0) keep = 0;
  if (pos.history_len <= keep) return;
  int drop = pos.history_len - keep;
  std::memmove(pos.history, pos.history + drop, sizeof(UndoEntry) * static_cast<size_t>(keep));
  pos.history_len = keep;
}

void copy_position(Position& dst, const Position& src) {
  std::memcpy(&dst, &src, offsetof(Position, history));
  std::memcpy(dst.history, src.history, sizeof(UndoEntry) * static_cast<size_t>(src.history_len));
}

void fen_placement(const char board[64], char* out) {
  int n = 0;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (c == 0 || !std::strchr("PNBRQKpnbrqk", c)) {
        ++empty;
        continue;
      }
      if (empty) out[n++] = static_cast<char>('0' + empty);
      empty = 0;
      out[n++] = c;
    }
    if (empty) out[n++] = static_cast<char>('0' + empty);
    if (rank) out[n++] = '/';
  }
  out[n] = '\0';
}
