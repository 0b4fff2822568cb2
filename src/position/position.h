// The board record with its move history, FEN, move text, Zobrist keys, make and unmake.
#pragma once

#include <cstdint>

#include "core/types.h"

// ---- Data ------------------------------------------------------------------

// The state before a move, saved by the move made at that ply.
struct UndoEntry {
  int32_t ep_square;
  int32_t castling;
  int32_t halfmove_clock;
  int32_t captured;  // type 0..5, 6 when nothing was captured (en passant stores 0)
  uint64_t key;
  uint64_t pawn_key;
};

struct Position {
  Bitboard pieces[12];
  Bitboard by_color[2];
  Bitboard occupied;
  int32_t board[64];
  int32_t side;
  int32_t ep_square;
  int32_t castling;  // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
  int32_t halfmove_clock;
  int32_t fullmove_number;
  int32_t history_len;
  uint64_t key;
  uint64_t pawn_key;
  Score pst_total;
  UndoEntry history[MAX_HISTORY];
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

constexpr uint64_t ZOBRIST_SEED = 0x246c7b3a9e5f1d28ULL;

extern uint64_t zobrist_piece[12][64];
extern uint64_t zobrist_castling[16];
extern uint64_t zobrist_ep[8];
extern uint64_t zobrist_side;

extern int32_t castling_mask[64];

// Room that a search needs on top of the game's moves: the main line, null moves and
// quiescence all stay below ply MAX_PLY, so one MAX_PLY of entries covers them, doubled for safety.
constexpr int HISTORY_SEARCH_RESERVE = 2 * MAX_PLY;

// ---- Functions -------------------------------------------------------------

void init_zobrist();

// Builds the position from FEN text; the text may go on after the sixth field.
// Returns false (leaving a consistent, partly set position) for text that does not
// describe a board: bad placement characters, ranks of other than eight squares, more
// than 32 men or two kings of one colour, pawns on the first or eighth rank, or an
// en-passant field that is not a square. Rights and en-passant squares that the board
// cannot have (no king and rook at home, no pawn that just pushed) are dropped.
bool set_fen(Position& pos, const char* text);

void make_move(Position& pos, Move m);
void unmake_move(Position& pos, Move m);

// The null move of the search: same history entry, no piece moves.
void make_null_move(Position& pos);
void unmake_null_move(Position& pos);

// Drops the oldest history entries so that at most `keep` remain. Used when a game is
// longer than the history can hold; keys and board stay as they are.
void trim_history(Position& pos, int keep);

// Text in one static 6-byte buffer that every call overwrites.
const char* move_to_uci(Move m);
