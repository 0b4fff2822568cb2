#include "position/position.h"

const char* move_to_uci(Move m) {
  static char text[6];
  if (m == MOVE_NONE || m == MOVE_NULL) {
    text[0] = text[1] = text[2] = text[3] = '0';
    text[4] = '\0';
    return text;
  }
  int from = move_from(m), to = move_to(m);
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
