// The staged picker: every move exactly once, the stage order, the table move, skipping
// quiet moves, check evasions, and the quiet-move score classes.
#include "ordering/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ordering/see.h"
#include "search/search_fixture.h"

namespace {

const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// White to move in check from the bishop on b4.
const char* IN_CHECK = "rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 3";

std::vector<Move> drain(const Position& pos, Move tt_move, bool skip_quiets = false, int ply = 0) {
  static MovePicker mp;
  picker_init(mp, main_thread().history, in_check(pos), tt_move, ply, NO_PIECE, 0);
  std::vector<Move> out;
  for (Move m = next_move(mp, pos, skip_quiets); m; m = next_move(mp, pos, skip_quiets)) out.push_back(m);
  // Exhausted for good.
  EXPECT_EQ(next_move(mp, pos, false), MOVE_NONE);
  EXPECT_EQ(next_move(mp, pos, false), MOVE_NONE);
  return out;
}

std::vector<Move> all_moves(const Position& pos) {
  Move list[MAX_MOVES];
  Move* end = generate_all_moves(pos, list);
  return std::vector<Move>(list, end);
}

std::vector<Move> sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class Picker : public SearchTest {};

TEST_F(Picker, HandsOutEveryPseudoLegalMoveOnce) {
  const struct {
    const char* fen;
    const char* tt;  // nullptr: no table move
  } cases[] = {
      {START_FEN, nullptr}, {START_FEN, "g1f3"},   {KIWIPETE, nullptr}, {KIWIPETE, "e2a6"},
      {KIWIPETE, "e1g1"},   {KIWIPETE, "a2a3"},    {IN_CHECK, nullptr}, {IN_CHECK, "c2c3"},
      {IN_CHECK, "e2e4"},   {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n"},
  };
  for (const auto& c : cases) {
    Position pos = position_from(c.fen);
    const Move tt_move = c.tt ? find_move(pos, c.tt) : MOVE_NONE;
    if (c.tt) {
      ASSERT_NE(tt_move, MOVE_NONE) << c.tt;
    }
    std::vector<Move> got = drain(pos, tt_move);
    EXPECT_EQ(sorted(got), sorted(all_moves(pos))) << c.fen << " tt " << (c.tt ? c.tt : "-");
    if (tt_move) {
      EXPECT_EQ(got.front(), tt_move) << c.fen;
    }
  }
}

// Normal mode: table move, captures with exchange value >= 0 best first, quiet moves,
// then the losing captures best first.
TEST_F(Picker, StageOrderOfTheNormalMode) {
  Position pos = position_from(KIWIPETE);
  const Move tt_move = find_move(pos, "a2a3");
  std::vector<Move> got = drain(pos, tt_move);
  ASSERT_EQ(got.front(), tt_move);
  int phase = 0;  // 0 good tactical, 1 quiet, 2 bad tactical
  int last_see = 1 << 30;
  for (size_t i = 1; i < got.size(); ++i) {
    const Move m = got[i];
    const bool tactical = is_capture(m) || is_promotion(m);
    const int v = tactical ? see(pos, m) : 0;
    const int p = !tactical ? 1 : (v >= 0 ? 0 : 2);
    ASSERT_GE(p, phase) << move_to_uci(m);
    if (p != phase) last_see = 1 << 30;
    phase = p;
    if (tactical) {
      EXPECT_LE(v, last_see) << move_to_uci(m);
      last_see = v;
    }
  }
  EXPECT_EQ(phase, 2);  // kiwipete has losing captures
}

TEST_F(Picker, QuietPromotionsComeWithTheGoodCaptures) {
  Position pos = position_from("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<Move> got = drain(pos, MOVE_NONE);
  ASSERT_GE(got.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(is_promotion(got[i])) << move_to_uci(got[i]);
  EXPECT_STREQ(move_to_uci(got[0]), "a7a8q");
}

TEST_F(Picker, LosingCaptureComesLast) {
  Position pos = position_from("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  std::vector<Move> got = drain(pos, MOVE_NONE);
  ASSERT_FALSE(got.empty());
  EXPECT_STREQ(move_to_uci(got.back()), "d1d5");
  EXPECT_FALSE(is_capture(got.front()));
}

TEST_F(Picker, ImplausibleTableMovesAreDropped) {
  // Kiwipete with a knight on b1 and without white's queen-side right.
  const char* BLOCKED = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/RN2K2R w Kkq - 0 1";
  const struct {
    const char* name;
    const char* fen;
    Move m;
  } cases[] = {
      {"no move", KIWIPETE, MOVE_NONE},
      {"null move", KIWIPETE, MOVE_NULL},
      {"from an empty square", KIWIPETE, encode_move(make_square(2, 3), make_square(2, 4), KIND_QUIET)},
      {"moving an enemy piece", KIWIPETE, encode_move(make_square(0, 6), make_square(0, 5), KIND_QUIET)},
      {"capture onto an empty square", KIWIPETE, encode_move(make_square(0, 1), make_square(1, 2), KIND_CAPTURE)},
      {"capture of an own piece", KIWIPETE, encode_move(make_square(3, 1), make_square(4, 1), KIND_CAPTURE)},
      {"quiet move onto a piece", KIWIPETE, encode_move(make_square(0, 1), make_square(0, 6), KIND_QUIET)},
      // Special kinds must match the board, so that make_move never sees an impossible one.
      {"en passant without the square", KIWIPETE,
       encode_move(make_square(3, 4), make_square(2, 5), KIND_EN_PASSANT)},
      {"promotion by a knight", KIWIPETE, encode_move(make_square(4, 4), make_square(3, 6), KIND_PROMO_CAPTURE_Q)},
      {"castling without the right, through a piece", BLOCKED, encode_move(4, 2, KIND_CASTLE_QUEEN)},
  };
  for (const auto& c : cases) {
    Position pos = position_from(c.fen);
    const Move first = drain(pos, MOVE_NONE).front();
    ASSERT_TRUE(is_capture(first));  // the best good capture
    std::vector<Move> got = drain(pos, c.m);
    EXPECT_EQ(got.front(), first) << c.name;
    EXPECT_EQ(sorted(got), sorted(all_moves(pos))) << c.name;
  }
}

TEST_F(Picker, SkipQuietsFromTheStart) {
  Position pos = position_from(KIWIPETE);
  const Move tt_move = find_move(pos, "a2a3");
  std::vector<Move> got = drain(pos, tt_move, true);
  ASSERT_EQ(got.front(), tt_move);
  size_t tactical = 0;
  for (Move m : all_moves(pos)) tactical += (is_capture(m) || is_promotion(m));
  EXPECT_EQ(got.size(), tactical + 1);
  for (size_t i = 1; i < got.size(); ++i) EXPECT_TRUE(is_capture(got[i]) || is_promotion(got[i]));
}

TEST_F(Picker, SkipQuietsDuringTheQuietStage) {
  Position pos = position_from(KIWIPETE);
  static MovePicker mp;
  picker_init(mp, main_thread().history, false, MOVE_NONE, 0, NO_PIECE, 0);
  Move m = next_move(mp, pos, false);
  while (m && (is_capture(m) || is_promotion(m))) m = next_move(mp, pos, false);
  ASSERT_NE(m, MOVE_NONE);  // the first quiet move
  ASSERT_EQ(mp.stage, STAGE_QUIETS);
  std::vector<Move> rest;
  for (m = next_move(mp, pos, true); m; m = next_move(mp, pos, true)) rest.push_back(m);
  ASSERT_FALSE(rest.empty());
  for (Move r : rest) EXPECT_LT(see(pos, r), 0) << move_to_uci(r);
}

TEST_F(Picker, EvasionsIgnoreSkipQuietsAndPutTheTableMoveFirst) {
  Position pos = position_from(IN_CHECK);
  const Move tt_move = find_move(pos, "c2c3");
  std::vector<Move> got = drain(pos, tt_move, true);
  EXPECT_EQ(got.front(), tt_move);
  EXPECT_EQ(sorted(got), sorted(all_moves(pos)));
  // A table move that is not among the pseudo-legal moves does not appear at all.
  got = drain(pos, encode_move(make_square(7, 0), make_square(7, 4), KIND_QUIET));
  EXPECT_EQ(sorted(got), sorted(all_moves(pos)));
}

TEST_F(Picker, QuietScoreClasses) {
  Position pos = position_from(START_FEN);
  const Move k1 = find_move(pos, "a2a3"), k2 = find_move(pos, "h2h3"), counter = find_move(pos, "b1a3");
  const Move best_history = find_move(pos, "g1f3"), plain = find_move(pos, "e2e4");
  const int pp = make_piece(BLACK, PAWN), ps = make_square(4, 4);
  main_thread().history.killers[5][0] = k1;
  main_thread().history.killers[5][1] = k2;
  main_thread().history.counters[pp][ps] = counter;
  main_thread().history.main[WHITE][move_from(best_history)][move_to(best_history)] = HISTORY_MAX;
  main_thread().history.continuation[pp][ps][make_piece(WHITE, KNIGHT)][move_to(best_history)] = HISTORY_MAX;
  main_thread().history.main[WHITE][move_from(k1)][move_to(k1)] = -HISTORY_MAX;
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, plain, 5, pp, ps), 0);
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, best_history, 5, pp, ps), 2 * HISTORY_MAX);
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, best_history, 5, NO_PIECE, 0), HISTORY_MAX);
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, k1, 5, pp, ps), KILLER_1_BONUS - HISTORY_MAX);
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, k1, 6, pp, ps), -HISTORY_MAX);  // killers belong to their ply
  EXPECT_EQ(quiet_move_score(main_thread().history, pos, counter, 5, NO_PIECE, 0), 0);  // no previous move, no counter

  static MovePicker mp;
  picker_init(mp, main_thread().history, false, MOVE_NONE, 5, pp, ps);
  std::vector<Move> got;
  for (Move m = next_move(mp, pos, false); m; m = next_move(mp, pos, false)) got.push_back(m);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], k1);
  EXPECT_EQ(got[1], k2);
  EXPECT_EQ(got[2], counter);
  EXPECT_EQ(got[3], best_history);
}

// The search trusts these to skip its own exchange test of a capture: the flag only for
// captures that do not lose, the handed-on value only when it is the capture's own.
TEST_F(Picker, NonLosingFlagAndHandedOnValuesAreTheExchanges) {
  int known_in_check = 0, known_deferred = 0;
  // The last two have a queen that can take a defended pawn, out of check and in check.
  for (const char* fen : {KIWIPETE, IN_CHECK, "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "4k3/8/2p5/3p4/8/8/4r3/3QK3 w - - 0 1"}) {
    Position pos = position_from(fen);
    static MovePicker mp;
    picker_init(mp, main_thread().history, in_check(pos), MOVE_NONE, 0, NO_PIECE, 0);
    int flagged = 0, known = 0;
    for (Move m = next_move(mp, pos, false); m; m = next_move(mp, pos, false)) {
      int32_t value;
      if (last_move_exchange(mp, value)) {
        EXPECT_TRUE(is_capture(m)) << fen << " " << move_to_uci(m);
        EXPECT_EQ(value, see(pos, m)) << fen << " " << move_to_uci(m);
        EXPECT_LT(value, 0) << fen << " " << move_to_uci(m);
        ++known;
      }
      if (!last_move_non_losing(mp)) continue;
      ++flagged;
      EXPECT_TRUE(is_capture(m) || is_promotion(m)) << fen << " " << move_to_uci(m);
      EXPECT_GE(see(pos, m), 0) << fen << " " << move_to_uci(m);
    }
    if (fen == KIWIPETE) {
      EXPECT_GT(flagged, 0);
    }
    (in_check(pos) ? known_in_check : known_deferred) += known;
  }
  // Both the deferred losing captures and, in check, the scored ones hand their value on.
  EXPECT_GT(known_deferred, 0);
  EXPECT_GT(known_in_check, 0);
}

TEST(PickBest, FirstOfEqualScoresWins) {
  const int32_t scores[] = {5, 9, 3, 9, 9};
  EXPECT_EQ(pick_best(scores, 0, 5), 1);
  EXPECT_EQ(pick_best(scores, 2, 5), 3);
  EXPECT_EQ(pick_best(scores, 4, 5), 4);
  EXPECT_EQ(pick_best(scores, 2, 2), 2);
}

}  // namespace
