#include <cstdio>
#include <cstring>

#include "movegen/movegen.h"
#include "uci/uci.h"

static const char* const BOARD_BORDER = "\n  +---+---+---+---+---+---+---+---+\n";

// In Chess960 the rights are named by their rook's file (Shredder-FEN), since K and Q
// would not tell which rook; otherwise as in a standard FEN.
static void print_castling_field(const Position& pos) {
  char field[5];
  int n = 0;
  for (int i = 0; i < 4; i++) {
    if (!(pos.castling & (1 << i))) continue;
    const char base = i < 2 ? 'A' : 'a';
    field[n++] = chess960 ? static_cast<char>(base + file_of(pos.castling_rules[i].rook_from)) : "KQkq"[i];
  }
  field[n] = '\0';
  std::printf("Castling: %s\n", field);
}

void cmd_display(const Position& pos) {
  static const char SQUARE_CHARS[] = "PNBRQKpnbrqk.";
  std::printf("%s", BOARD_BORDER);
  for (int rank = 7; rank >= 0; rank--) {
    std::printf("%d |", rank + 1);
    for (int file = 0; file < 8; file++) {
      int code = pos.board[make_square(file, rank)];
      // A code outside 0..12 would mean a broken record; show it rather than index past.
      char c = code >= 0 && code <= NO_PIECE ? SQUARE_CHARS[code] : '?';
      std::printf(" %c |", c);
    }
    std::printf("%s", BOARD_BORDER);
  }
  std::printf("    a   b   c   d   e   f   g   h\n");
  std::printf("\nSide: %s\n", pos.side == WHITE ? "white" : "black");
  print_castling_field(pos);
  if (pos.ep_square >= 0 && pos.ep_square < NO_SQUARE)
    std::printf("EP square: %c%d\n", 'a' + file_of(pos.ep_square), rank_of(pos.ep_square) + 1);
  std::printf("50-move: %d, Hash: %016llx\n", pos.halfmove_clock, static_cast<unsigned long long>(pos.key));
  std::fflush(stdout);
}

void cmd_dupcheck(const Position& pos) {
  Move moves[MAX_MOVES];
  int n = static_cast<int>(generate_all_moves(pos, moves) - moves);
  int duplicates = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      if (moves[i] != moves[j]) continue;
      std::printf("DUPLICATE: %s (indices %d and %d)\n", move_to_uci(pos, moves[i]), i, j);
      duplicates++;
    }
  std::printf("Total pseudo-legal: %d, Duplicates: %d\n", n, duplicates);
  std::fflush(stdout);
}

void cmd_illegalcheck(Position& pos) {
  // The scratch copy holds a whole history; keep it out of the stack frame.
  static Position copy;
  Move moves[MAX_MOVES];
  int n = static_cast<int>(generate_all_moves(pos, moves) - moves);
  int disagreements = 0;
  for (int i = 0; i < n; i++) {
    Move m = moves[i];
    make_move(pos, m);
    bool accepted = mover_king_safe(pos);
    unmake_move(pos, m);
    if (!accepted) continue;
    // The independent computation runs on a copy so that the position under test is
    // touched only by the make and unmake pair above.
    std::memcpy(&copy, &pos, sizeof copy);
    make_move(copy, m);
    int mover = copy.side ^ 1;
    int attacker = copy.side;
    int k = lsb(copy.pieces[make_piece(mover, KING)]);
    Bitboard occ = copy.occupied;
    const Bitboard* a = copy.pieces + attacker * 6;
    bool pawn = (pawn_attacks[mover][k] & a[PAWN]) != 0;
    bool knight = (knight_attacks[k] & a[KNIGHT]) != 0;
    bool king = (king_attacks[k] & a[KING]) != 0;
    bool diag = (bishop_attacks(k, occ) & (a[BISHOP] | a[QUEEN])) != 0;
    bool orth = (rook_attacks(k, occ) & (a[ROOK] | a[QUEEN])) != 0;
    if (!(pawn || knight || king || diag || orth)) continue;
    std::printf("ILLEGAL (king in check): %s  pawn=%d knight=%d king=%d diag=%d orth=%d\n", move_to_uci(pos, m), pawn,
                knight, king, diag, orth);
    disagreements++;
  }
  if (disagreements == 0) std::printf("No illegal moves found among move_is_legal=true set.\n");
  std::fflush(stdout);
}
