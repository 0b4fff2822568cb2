#include <cstdio>
#include <cstring>

#include "movegen/movegen.h"
#include "uci/uci.h"

static const char* skip_blanks(const char* p) {
  while (*p == ' ') p++;
  return p;
}

// The token's text runs on to the end of the line; only its first five bytes decide.
// Castling is read in the form of the mode in force, as it is written.
static bool token_matches(const char* t, const Position& pos, Move m) {
  if (std::strlen(t) < 4) return false;
  int from = move_from(m), to = uci_to_square(pos, m);
  if (t[0] != 'a' + file_of(from) || t[1] != '1' + rank_of(from)) return false;
  if (t[2] != 'a' + file_of(to) || t[3] != '1' + rank_of(to)) return false;
  if (is_promotion(m)) return t[4] == "nbrq"[move_kind(m) & 3];
  return t[4] == '\0' || t[4] == ' ';
}

Move legal_move_from_text(Position& pos, const char* token) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  for (int i = 0; i < legal.count; i++)
    if (token_matches(token, pos, legal.moves[i])) return legal.moves[i];
  return MOVE_NONE;
}

static void play_token(const char* token, Position& pos) {
  const Move m = legal_move_from_text(pos, token);
  if (m == MOVE_NONE) return;
  if (pos.history_len >= HISTORY_TRIM_THRESHOLD) trim_history(pos, HISTORY_TRIM_KEEP);
  make_move(pos, m);
}

void cmd_position(const char* line, Position& pos) {
  // Built aside, so that a refused FEN leaves the position the interface set before: a
  // half-built board searched without a word would answer for a game nobody plays.
  static Position next;
  size_t len = std::strlen(line);
  const char* p = skip_blanks(line + (len < 8 ? len : 8));
  if (std::strncmp(p, "startpos", 8) == 0) {
    set_fen(next, START_FEN);
    p += 8;
  } else if (std::strncmp(p, "fen", 3) == 0) {
    p = skip_blanks(p + 3);
    // A FEN never contains the letters of "moves", so the first one ends it; a FEN of
    // fewer than six fields then cannot take the word for a clock field.
    const char* end = std::strstr(p, "moves");
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n > FEN_TEXT_SIZE - 1) n = FEN_TEXT_SIZE - 1;
    char fen[FEN_TEXT_SIZE];
    std::memcpy(fen, p, n);
    fen[n] = '\0';
    const char* why = nullptr;
    if (!set_fen(next, fen, &why)) {
      std::printf("info string FEN refused, the position is kept: %s in '%s'\n", why, fen);
      std::fflush(stdout);
      return;
    }
    p = end ? end : p + std::strlen(p);
  } else {
    return;
  }
  const char* moves = std::strstr(p, "moves");
  if (moves) {
    p = skip_blanks(moves + 5);
    while (*p) {
      play_token(p, next);
      while (*p && *p != ' ') p++;
      p = skip_blanks(p);
    }
  }
  copy_position(pos, next);
}
