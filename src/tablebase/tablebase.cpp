// Hands positions to the Fathom Syzygy prober and turns its answers into scores and moves.
#include "tablebase/tablebase.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "tablebase/fathom.h"

namespace {

// The prober's record of a position, filled once per probe.
struct TbPosition {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned rule50;
  unsigned ep;
  bool turn;
};

TbPosition tb_position_from(const Position& pos) {
  TbPosition t;
  t.white = pos.by_color[WHITE];
  t.black = pos.by_color[BLACK];
  auto both = [&](int type) { return pos.pieces[make_piece(WHITE, type)] | pos.pieces[make_piece(BLACK, type)]; };
  t.kings = both(KING);
  t.queens = both(QUEEN);
  t.rooks = both(ROOK);
  t.bishops = both(BISHOP);
  t.knights = both(KNIGHT);
  t.pawns = both(PAWN);
  t.rule50 = static_cast<unsigned>(pos.halfmove_clock) & 0xFF;
  t.ep = (pos.ep_square > 0 && pos.ep_square < 64) ? static_cast<unsigned>(pos.ep_square) : 0;
  t.turn = pos.side == WHITE;
  return t;
}

// The prober's WDL probe trusts its input: a position no game can reach (a missing king,
// the side not to move in check, a pawn on a back rank, an en-passant square without the
// pawn that just passed it) would have it index tables with garbage, so such positions
// are never handed over.
bool tb_position_valid(const Position& pos) {
  // Tables know nothing of castling; with rights left their answer could be wrong.
  if (pos.castling != 0) return false;
  for (int c = 0; c < 2; ++c)
    if (popcount(pos.pieces[make_piece(c, KING)]) != 1) return false;
  if (pos.by_color[WHITE] & pos.by_color[BLACK]) return false;
  Bitboard pawns = pos.pieces[make_piece(WHITE, PAWN)] | pos.pieces[make_piece(BLACK, PAWN)];
  if (pawns & (RANK_1_BB | RANK_8_BB)) return false;
  int them = pos.side ^ 1;
  if (is_square_attacked(lsb(pos.pieces[make_piece(them, KING)]), pos.side, pos.occupied, pos)) return false;
  int ep = pos.ep_square;
  if (ep != NO_SQUARE) {
    if (ep < 0 || ep > 63) return false;
    // White to move captures onto rank 6 past a black pawn on rank 5, and the mirror for black.
    int ep_rank = pos.side == WHITE ? 5 : 2;
    int passed = pos.side == WHITE ? ep - 8 : ep + 8;
    if (rank_of(ep) != ep_rank || !(pos.pieces[make_piece(them, PAWN)] & square_bb(passed))) return false;
    if (pos.occupied & square_bb(ep)) return false;
  }
  return true;
}

// Fathom's WDL codes run loss 0 .. win 4; the search wants -2..2 from the side to move.
constexpr int WDL_OFFSET = 2;

// Fathom's promotion codes (1 queen .. 4 knight) as our promotion types (1 knight .. 4 queen).
constexpr int TB_PROMO_TO_TYPE[8] = {0, 4, 3, 2, 1, 4, 4, 4};


// The prober keeps its counts to itself; the files it looks for are named like these,
// and it skips a file whose size is not 16 more than a multiple of 64 as incomplete.
void count_files(const char* path, int32_t& tables, int32_t& incomplete, std::string& first_incomplete) {
  tables = incomplete = 0;
  first_incomplete.clear();
  std::string list(path);
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(PATH_LIST_SEPARATOR, begin);
    if (end == std::string::npos) end = list.size();
    const std::string dir = list.substr(begin, end - begin);
    begin = end + 1;
    if (dir.empty()) continue;
    std::error_code ec;  // the build has no exceptions: every call reports through this
    std::filesystem::directory_iterator it(dir, ec), last;
    for (; !ec && it != last; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext != ".rtbw" && ext != ".rtbz" && ext != ".rtbm") continue;
      std::error_code size_ec;
      const uintmax_t size = it->file_size(size_ec);
      if (size_ec) continue;
      if (size % 64 != 16) {
        if (incomplete++ == 0) first_incomplete = it->path().filename().string();
      } else if (ext == ".rtbw") {
        ++tables;
      }
    }
  }
}

bool probe_wdl_at(const Position& pos, unsigned rule50, int* wdl) {
  if (tb_piece_limit == 0 || !tb_position_valid(pos)) return false;
  TbPosition t = tb_position_from(pos);
  unsigned r = ::tb_probe_wdl(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops, t.knights, t.pawns, rule50, 0,
                              t.ep, t.turn);
  // A damaged table that still decodes can give any byte: only the five verdicts count.
  if (r == TB_RESULT_FAILED || r > TB_WIN) return false;
  *wdl = static_cast<int>(r) - WDL_OFFSET;
  return true;
}

}  // namespace

void tb_configure(const char* path) {
  tb_init(path);
  tb_piece_limit = static_cast<int32_t>(TB_LARGEST);
  std::string first;
  int32_t tables = 0, incomplete = 0;
  if (*path) count_files(path, tables, incomplete, first);
  tb_table_count = tb_piece_limit ? tables : 0;
  tb_incomplete_count = incomplete;
  std::snprintf(tb_first_incomplete, sizeof tb_first_incomplete, "%s", first.c_str());
}

bool tb_probe_wdl(const Position& pos, int* wdl) { return probe_wdl_at(pos, pos.halfmove_clock & 0xFF, wdl); }

bool tb_probe_wdl_fresh(const Position& pos, int* wdl) { return probe_wdl_at(pos, 0, wdl); }

bool tb_root_move(Position& pos, Move* out, int* wdl) {
  *out = 0;
  if (tb_piece_limit == 0 || !tb_position_valid(pos)) return false;
  TbPosition t = tb_position_from(pos);
  unsigned r = tb_probe_root(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops, t.knights, t.pawns, t.rule50, 0,
                             t.ep, t.turn, nullptr);
  if (r == TB_RESULT_FAILED) return false;
  if (r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return true;

  int from = static_cast<int>(TB_GET_FROM(r));
  int to = static_cast<int>(TB_GET_TO(r));
  int promo = TB_PROMO_TO_TYPE[TB_GET_PROMOTES(r) & 7];

  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    Move m = list.moves[i];
    if (move_from(m) != from || move_to(m) != to) continue;
    if (promo == 0 || (is_promotion(m) && promotion_type(m) == promo)) {
      if (TB_GET_WDL(r) > TB_WIN) return false;
      *out = m;
      if (wdl) *wdl = static_cast<int>(TB_GET_WDL(r)) - WDL_OFFSET;
      return true;
    }
  }
  // An answer that none of our legal moves matches would reach the GUI as an illegal
  // move; searching instead is always safe.
  return false;
}

// Rank bases by verdict, far enough apart that no distance to zeroing bridges them.
constexpr int32_t TB_RANK_STEP = 1000;

bool tb_rank_root(Position& pos, TbRootRanking& out) {
  out.count = 0;
  if (tb_piece_limit == 0 || !tb_position_valid(pos)) return false;
  TbPosition t = tb_position_from(pos);
  static unsigned results[TB_MAX_MOVES];
  unsigned r = tb_probe_root(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops, t.knights, t.pawns, t.rule50, 0,
                             t.ep, t.turn, results);
  if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return false;
  MoveList legal;
  generate_legal_moves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    const Move m = legal.moves[i];
    const unsigned* res = results;
    for (; *res != TB_RESULT_FAILED; ++res) {
      if (static_cast<int>(TB_GET_FROM(*res)) != move_from(m) || static_cast<int>(TB_GET_TO(*res)) != move_to(m))
        continue;
      const int promo = TB_PROMO_TO_TYPE[TB_GET_PROMOTES(*res) & 7];
      if (promo == 0 ? !is_promotion(m) : (is_promotion(m) && promotion_type(m) == promo)) break;
    }
    // Every legal move has its answer; one without means the answers cannot be trusted.
    if (*res == TB_RESULT_FAILED || TB_GET_WDL(*res) > TB_WIN) {
      out.count = 0;
      return false;
    }
    const int wdl = tb_verdict(static_cast<int>(TB_GET_WDL(*res)) - WDL_OFFSET);
    const int32_t dtz = static_cast<int32_t>(TB_GET_DTZ(*res));
    // A win is better the sooner it zeroes the counter, a loss the later.
    const int32_t rank = wdl * TB_RANK_STEP + (wdl > 0 ? -dtz : wdl < 0 ? dtz : 0);
    out.moves[out.count++] = {m, wdl, rank};
  }
  return out.count > 0;
}
