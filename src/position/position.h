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

// What one castling right needs, worked out from the king and rook squares when the
// position is set up: in Chess960 they start anywhere on the back rank, so the squares
// cannot be constants. Rights are indexed by their bit number (0 white king side, 1 white
// queen side, 2 black king side, 3 black queen side).
struct CastlingRule {
  Bitboard must_be_empty;  // between king, rook and their targets, the two themselves left out
  Bitboard king_path;      // the king's start, target and every square between: none attacked
  int32_t rook_from;
  Move move;               // the castling as the generator emits it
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
  // Set for each right the FEN gave and kept after the right is lost: unmake and move text
  // still read it. Unset entries belong to rights the game never had.
  CastlingRule castling_rules[4];
  // Rights kept when a move leaves or reaches the square: the kings' and the rights'
  // rook squares clear their rights. Part of the record so that copies stay plain.
  uint8_t castling_mask[64];
  UndoEntry history[MAX_HISTORY];
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

constexpr uint64_t ZOBRIST_SEED = 0x246c7b3a9e5f1d28ULL;

extern uint64_t zobrist_piece[12][64];
extern uint64_t zobrist_castling[16];
extern uint64_t zobrist_ep[8];
extern uint64_t zobrist_side;

// Where castling puts the king and the rook, by right index, wherever they started.
constexpr int CASTLING_KING_TO[4] = {6, 2, 62, 58};
constexpr int CASTLING_ROOK_TO[4] = {5, 3, 61, 59};

// UCI_Chess960: castling text is the king taking its own rook instead of its two-square
// move, and the board display names the rights by rook file. Set up, move generation and
// make are the same in both modes: the position itself says where king and rooks stand.
extern bool chess960;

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
// cannot have (no king and rook on their back rank, no pawn that just pushed) are dropped.
// The castling field may be KQkq (X-FEN: the outermost rook) or rook files (Shredder-FEN).
// When why is given, a refusal names its reason there (nullptr for an accepted text).
bool set_fen(Position& pos, const char* text, const char** why = nullptr);

// The placement field of a FEN for a board of piece letters (a1 first); any other byte
// (0, '.') is an empty square. out needs FEN_PLACEMENT_SIZE bytes. For the programs that
// turn records of their own into positions: the trainer and the table benchmark.
constexpr int FEN_PLACEMENT_SIZE = 64 + 7 + 1;
void fen_placement(const char board[64], char* out);

void make_move(Position& pos, Move m);
void unmake_move(Position& pos, Move m);

// The null move of the search: same history entry, no piece moves.
void make_null_move(Position& pos);
void unmake_null_move(Position& pos);

// Drops the oldest history entries so that at most `keep` remain. Used when a game is
// longer than the history can hold; keys and board stay as they are.
void trim_history(Position& pos, int keep);

// A plain copy, but of the history entries in use only: a search thread's copy of the
// root needs no more, and the whole record is mostly unused history.
void copy_position(Position& dst, const Position& src);

// The right index of a castling move: colour * 2, plus 1 for the queen side.
constexpr int castling_index(int color, Move m) { return color * 2 + move_kind(m) - KIND_CASTLE_KING; }

// The square a move's UCI text names as its target: the king's target, except for
// castling in Chess960 mode, and for castling from another file than e in either mode,
// which names the rook's square. The position may be any one of the game, since the
// castling rules never change during it.
int uci_to_square(const Position& pos, Move m);

// Text in one static 6-byte buffer that every call overwrites. The one-argument form is
// the move as encoded, castling as the king's move to its target; the other gives the
// text of the mode in force, which is what a GUI must see.
const char* move_to_uci(Move m);
const char* move_to_uci(const Position& pos, Move m);
