#include <cstring>

#include "eval/pst.h"
#include "position/position.h"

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
  pos.ep_square = NO_SQUARE;
  pos.fullmove_number = 1;
}

// Castling rights are kept only where the king and the rook still stand on their home
// squares: make_move moves them without looking, so a right without its pieces would
// corrupt the board.
int32_t castling_in_place(const Position& pos, int32_t rights) {
  struct Right {
    int32_t bit, king_sq, rook_sq, color;
  };
  static constexpr Right RIGHTS[4] = {{1, 4, 7, WHITE}, {2, 4, 0, WHITE}, {4, 60, 63, BLACK}, {8, 60, 56, BLACK}};
  int32_t kept = 0;
  for (const Right& r : RIGHTS)
    if ((rights & r.bit) && pos.board[r.king_sq] == make_piece(r.color, KING) &&
        pos.board[r.rook_sq] == make_piece(r.color, ROOK))
      kept |= r.bit;
  return kept;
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

int32_t castling_mask[64] = {
    13, 15, 15, 15, 12, 15, 15, 14,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    7,  15, 15, 15, 3,  15, 15, 11,
};

bool set_fen(Position& pos, const char* text) {
  clear_position(pos);
  Material material = {};
  const char* p = text;
  int base = 56, file = 0;
  bool placement_ok = true;

  for (; *p && *p != ' '; ++p) {
    char c = *p;
    if (c == '/') {
      if (file != 8 || base == 0) { placement_ok = false; break; }
      base -= 8, file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) { placement_ok = false; break; }
    } else {
      const char* letter = std::strchr(PIECE_LETTERS, c);
      if (!letter || file > 7) { placement_ok = false; break; }
      int code = static_cast<int>(letter - PIECE_LETTERS);
      int color = piece_color(code), type = piece_type(code);
      int rank = rank_of(base);
      if (type == PAWN && (rank == 0 || rank == 7)) { placement_ok = false; break; }
      if (!material_allows(material, color, type)) { placement_ok = false; break; }
      material.kings[color] += type == KING;
      ++material.total;
      put_piece(pos, code, base + file);
      ++file;
    }
  }
  if (placement_ok && (base != 0 || file != 8)) placement_ok = false;
  if (!placement_ok) {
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
    int32_t rights = 0;
    for (; *p && *p != ' '; ++p) {
      if (*p == 'K') rights |= 1;
      if (*p == 'Q') rights |= 2;
      if (*p == 'k') rights |= 4;
      if (*p == 'q') rights |= 8;
    }
    pos.castling = castling_in_place(pos, rights);
    step_over_blank(p);
    if (*p && *p != '-') {
      char f = p[0], r = p[1];
      bool is_square = f >= 'a' && f <= 'h' && r >= '1' && r <= '8' && (p[2] == '\0' || p[2] == ' ');
      if (!is_square) {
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
  return ok;
}

void trim_history(Position& pos, int keep) {
  if (keep < 0) keep = 0;
  if (pos.history_len <= keep) return;
  int drop = pos.history_len - keep;
  std::memmove(pos.history, pos.history + drop, sizeof(UndoEntry) * static_cast<size_t>(keep));
  pos.history_len = keep;
}
