#include "position/position.h"

bool chess960;

// Without the option a castling from the e-file is the king's two-square move, as in
// standard chess. Any other castling (a Chess960 position set up without the option)
// has no such form, and its king's move to the target could be an ordinary king step, so
// it is written as the king taking its rook in both modes.
// The colour comes from the king's rank rather than the side to move, so that the moves of
// a whole line can be written from the position at its start: the rules do not change
// during a game.
int uci_to_square(const Position& pos, Move m) {
  if (!is_castling(m) || (!chess960 && file_of(move_from(m)) == 4)) return move_to(m);
  const int color = rank_of(move_from(m)) == 7 ? BLACK : WHITE;
  return pos.castling_rules[castling_index(color, m)].rook_from;
}

namespace {

const char* write_text(Move m, int to) {
  static char text[6];
  if (m == MOVE_NONE || m == MOVE_NULL) {
    text[0] = text[1] = text[2] = text[3] = '0';
    text[4] = '\0';
    return text;
  }
  int from = move_from(m);
  text[0] = static_cast<char>('a' + file_of(from));
  text[1] = static_cast<char>('1' + rank_of(from));
  text[2] = static_cast<char>('a' + file_of(to));
  text[3] = static_cast<char>('1' + rank_of(to));
  if (is_promotion(m)) {
    text[4] = "nbrq"[move_kind(m) & 3];
    text[5] = '\0';
  } else {
    text[4] = '\0';
  }
  return text;
}

}  // namespace

const char* move_to_uci(Move m) { return write_text(m, move_to(m)); }

const char* move_to_uci(const Position& pos, Move m) { return write_text(m, uci_to_square(pos, m)); }
