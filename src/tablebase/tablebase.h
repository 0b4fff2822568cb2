// The adapter between the engine and the Fathom Syzygy probing library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

// 0 = tablebases off; otherwise the largest piece count (kings included) with tables.
extern int32_t tb_piece_limit;
// Tables found by the last configuration (win/draw/loss files).
extern int32_t tb_table_count;
// Table files of the last configuration that the library skipped as incomplete (a
// download cut short), and the name of the first of them.
constexpr int TB_FILE_NAME_SIZE = 256;
extern int32_t tb_incomplete_count;
extern char tb_first_incomplete[TB_FILE_NAME_SIZE];

// The options: probes inside the search only at this remaining depth or more; and whether
// the fifty-move rule counts, so that a win it spoils is a draw (true) or still a win.
extern int32_t tb_probe_depth;
extern bool tb_rule50;

// A root move as the tables rank it. wdl is the root's verdict once the move is played,
// -2..2 from the side to move at the root, the fifty-move rule applied as tb_rule50 says.
struct TbRankedMove {
  Move move;
  int32_t wdl;
  int32_t rank;  // higher is better: the verdict first, then the distance to zeroing
};

struct TbRootRanking {
  int32_t count;
  TbRankedMove moves[MAX_MOVES];
};

// ---- Functions -------------------------------------------------------------

// Initialises the library with a path list and sets the limit and the table count; an
// empty list turns the tables off. The library separates the directories by ':', or by
// ';' on Windows, where drive letters hold ':'.
void tb_configure(const char* path);
// The path list a user typed, as the library should get it: each folder without the
// blanks around it, none twice, no empty ones; cut to fit size bytes.
void tb_clean_path_list(const char* text, char* out, size_t size);

// Win/draw/loss from the side to move, -2..2; false when the probe failed.
bool tb_probe_wdl(const Position& pos, int* wdl);

// Win/draw/loss from the side to move as if the fifty-move counter were 0, which is exact
// for a position just after a capture or pawn move. Later a draw stays a draw, but a win
// may have become a fifty-move draw. False when the probe failed.
bool tb_probe_wdl_fresh(const Position& pos, int* wdl);

// Success with a legal move (possibly 0 for a mated or stalemated root), or failure. With
// wdl, a success with a move also gives the root's verdict, -2..2 as tb_probe_wdl's.
bool tb_root_move(Position& pos, Move* out, int* wdl = nullptr);

// Every legal move of pos, ranked by the tables, in generation order; false when the tables
// do not hold the position (or it has no legal move).
bool tb_rank_root(Position& pos, TbRootRanking& out);

// Whether the tables may hold pos: they know nothing of castling, and hold nothing beyond
// their piece count.
inline bool tb_covers(const Position& pos) {
  return tb_piece_limit && !pos.castling && popcount(pos.occupied) <= tb_piece_limit;
}

// The verdict as the fifty-move rule option wants it: without the rule a cursed win is a
// win and a blessed loss a loss.
inline int tb_verdict(int wdl) {
  if (tb_rule50 || wdl == 0) return wdl;
  return wdl > 0 ? 2 : -2;
}

// The search score of a verdict found at ply: a win counts like a mate, less for each ply
// to the table position, so that the shortest way into a won table is preferred and a
// score read back from the hash table at another ply stays below every real mate.
inline int32_t tb_wdl_score(int wdl, int ply) {
  if (wdl >= 2) return SCORE_TB_WIN - ply;
  if (wdl <= -2) return ply - SCORE_TB_WIN;
  return wdl;  // cursed win 1, draw 0, blessed loss -1
}
