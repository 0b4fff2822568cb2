// Random and hostile text through the dispatcher: nothing may read or write outside a
// buffer (the sanitizer build checks that), and the current position must stay a
// consistent record whatever the text was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "book/book.h"
#include "eval/pst.h"
#include "movegen/movegen.h"
#include "search/limits.h"
#include "uci/uci_test_support.h"

namespace {

// Deterministic, so a failure can be replayed.
struct Rng {
  // Must not start at zero: the shifts and xors in next() would then give zero forever.
  uint64_t s;
};

// A 64-bit xorshift step. Each of the three lines can be undone, so a non-zero state never becomes
// zero.
uint64_t next(Rng& r) {
  r.s ^= r.s << 13;
  r.s ^= r.s >> 7;
  r.s ^= r.s << 17;
  return r.s;
}

// Gives 0 to n - 1. n must be above zero, or the remainder divides by zero; callers check for an
// empty string or move list first.
int below(Rng& r, int n) { return static_cast<int>(next(r) % static_cast<uint64_t>(n)); }

::testing::AssertionResult consistent(const Position& pos) {
  Bitboard seen = 0;
  Bitboard color[2] = {0, 0};
  uint64_t key = 0, pawn_key = 0;
  Score pst = 0;
  // Everything is rebuilt from the twelve piece sets and then compared with the stored fields.
  // Codes 0 to 5 count for colour 0, 6 to 11 for colour 1.
  for (int p = 0; p < 12; p++) {
    if (pos.pieces[p] & seen) return ::testing::AssertionFailure() << "piece sets overlap";
    seen |= pos.pieces[p];
    color[p / 6] |= pos.pieces[p];
  }
  if (color[0] != pos.by_color[0] || color[1] != pos.by_color[1] || seen != pos.occupied)
    return ::testing::AssertionFailure() << "colour or occupancy sets disagree";
  for (int sq = 0; sq < 64; sq++) {
    int code = pos.board[sq];
    // The range comes first because the code indexes pieces, zobrist_piece and pst_score below.
    if (code < 0 || code > NO_PIECE) return ::testing::AssertionFailure() << "board code " << code;
    if (code == NO_PIECE) {
      // Checked both ways: an empty square may not be in a piece set, and a piece on the board
      // must be in its own set.
      if (seen & square_bb(sq)) return ::testing::AssertionFailure() << "mailbox misses a piece";
      continue;
    }
    if (!(pos.pieces[code] & square_bb(sq))) return ::testing::AssertionFailure() << "mailbox and bitboards disagree";
    key ^= zobrist_piece[code][sq];
    if (piece_type(code) == PAWN) pawn_key ^= zobrist_piece[code][sq];
    pst += pst_score[code][sq];
  }
  if (pos.side != WHITE && pos.side != BLACK) return ::testing::AssertionFailure() << "side " << pos.side;
  // Four rights as bits give 0 to 15. This too is checked before the value indexes a table.
  if (pos.castling < 0 || pos.castling > 15) return ::testing::AssertionFailure() << "castling " << pos.castling;
  if (pos.ep_square < 0 || pos.ep_square > NO_SQUARE) return ::testing::AssertionFailure() << "ep " << pos.ep_square;
  // Between commands the last HISTORY_SEARCH_RESERVE entries have to stay unused.
  if (pos.history_len < 0 || pos.history_len > MAX_HISTORY - HISTORY_SEARCH_RESERVE)
    return ::testing::AssertionFailure() << "history_len " << pos.history_len;
  if (pos.side == BLACK) key ^= zobrist_side;
  key ^= zobrist_castling[pos.castling];
  // Only the file enters the key: squares 20 and 44 both give index 4. White to move and no en
  // passant square add nothing.
  if (pos.ep_square != NO_SQUARE) key ^= zobrist_ep[pos.ep_square & 7];
  if (key != pos.key || pawn_key != pos.pawn_key) return ::testing::AssertionFailure() << "keys disagree";
  if (pst != pos.pst_total) return ::testing::AssertionFailure() << "pst_total disagrees";
  return ::testing::AssertionSuccess();
}

const char* const SEED_FENS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
};

// The 39 in the calls below is the length of this text without its final zero; 40 would let a zero
// byte into a FEN. Change them together.
const char FEN_ALPHABET[] = "pnbrqkPNBRQK12345678/ -wbKQkqabcdefgh09";

std::string random_fen(Rng& r) {
  std::string fen = SEED_FENS[below(r, 5)];
  switch (below(r, 4)) {
    case 0: {  // point mutations of a real FEN
      int edits = 1 + below(r, 6);
      for (int i = 0; i < edits && !fen.empty(); i++) fen[below(r, static_cast<int>(fen.size()))] = FEN_ALPHABET[below(r, 39)];
      return fen;
    }
    case 1:  // cut short anywhere
      // The + 1 lets the cut keep the whole FEN as well as nothing at all.
      return fen.substr(0, below(r, static_cast<int>(fen.size()) + 1));
    case 2: {  // letters of the FEN alphabet only
      std::string s;
      int n = below(r, 120);
      for (int i = 0; i < n; i++) s += FEN_ALPHABET[below(r, 39)];
      return s;
    }
    default: {  // any byte but the zero that ends the line
      std::string s;
      int n = below(r, 200);
      for (int i = 0; i < n; i++) s += static_cast<char>(1 + below(r, 255));
      return s;
    }
  }
}

// A mix of legal moves of the position so far and broken move text.
std::string random_moves(Rng& r, Position& scratch) {
  // scratch must already hold the position the line starts from. Each legal move is also made on
  // it, so the next one is drawn from the position reached; junk leaves it alone.
  std::string s;
  int n = below(r, 40);
  for (int i = 0; i < n; i++) {
    MoveList legal;
    generate_legal_moves(scratch, legal);
    // Two times in three a legal move is taken. After mate or stalemate the list is empty, and
    // only junk follows.
    if (legal.count > 0 && below(r, 3) != 0) {
      Move m = legal.moves[below(r, legal.count)];
      s += std::string(" ") + move_to_uci(m);
      make_move(scratch, m);
      if (scratch.history_len > 500) trim_history(scratch, 100);
    } else {
      static const char* const junk[] = {" e7e8", " e7e8Q", " a1a1", " zz", "  ", " h8h9", " e2e4e2e4", " moves", " 0000"};
      s += junk[below(r, 9)];
    }
  }
  return s;
}

TEST(HostileInput, RandomFensAndMovesKeepThePositionConsistent) {
  init_engine_tables();
  static Position pos, scratch;
  set_fen(pos, START_FEN);
  Rng r{0x9e3779b97f4a7c15ULL};
  const int rounds = 4000;
  // pos is not reset between rounds, so damage left by one line would meet the next one.
  for (int i = 0; i < rounds; i++) {
    std::string fen = random_fen(r);
    std::string line;
    if (below(r, 4) == 0) {
      set_fen(scratch, START_FEN);
      line = "position startpos moves" + random_moves(r, scratch);
    } else {
      // scratch reads the same text as the command will, so that the moves drawn from it fit the
      // position. random_moves changes it, hence the new setup each round.
      set_fen(scratch, fen.c_str());
      line = "position fen " + fen + (below(r, 2) ? " moves" + random_moves(r, scratch) : "");
    }
    run_line(line.c_str(), pos);
    ASSERT_TRUE(consistent(pos)) << line;
    static const char* const probes[] = {"d", "dupcheck", "illegalcheck", "perft 1", "perft 2"};
    const char* probe = probes[below(r, 5)];
    std::string out = run_line(probe, pos);
    ASSERT_TRUE(consistent(pos)) << line << " then " << probe;
    // Whatever position the text led to, the two legality tests must agree on it.
    if (std::string(probe) == "illegalcheck") {
      EXPECT_EQ(out, "No illegal moves found among move_is_legal=true set.\n") << line;
    }
    // Only 100 of the 4000 rounds search. A bestmove line is due even where the side to move has
    // no legal move.
    if (i % 40 == 0) {
      out = run_line(below(r, 2) ? "go depth 1" : "go depth 2", pos);
      ASSERT_NE(out.find("bestmove "), std::string::npos) << line;
      ASSERT_TRUE(consistent(pos)) << line << " then go";
    }
  }
}

TEST(HostileInput, ArbitraryLinesOfAnyLengthAreHandledSafely) {
  init_engine_tables();
  static Position pos;
  set_fen(pos, START_FEN);
  Rng r{0x2545f4914f6cdd1dULL};
  // Words that begin commands, so that random tails reach every handler's parser.
  static const char* const heads[] = {"position ", "position fen ", "position startpos moves ", "go ", "setoption name ",
                                      "setoption name MultiPV value ", "setoption name OwnBook value ", "d", "", "uci",
                                      "setoption name Style value ", "stop"};
  const int rounds = 4000;
  for (int i = 0; i < rounds; i++) {
    std::string line = heads[below(r, 12)];
    // One line in ten has a tail of 5000 to 74999 bytes, the others 0 to 79. Zero bytes are left
    // out since they would end the line early.
    int len = below(r, 10) == 0 ? 5000 + below(r, 70000) : below(r, 80);
    for (int k = 0; k < len; k++) line += static_cast<char>(1 + below(r, 255));
    // Unbounded work is no safety question: keep searches, perft and bench short.
    if (line.rfind("go", 0) == 0) line = "go" + line.substr(2) + " depth 1";
    run_line(line.c_str(), pos);
    ASSERT_TRUE(consistent(pos)) << "round " << i;
  }
  // Random setoption lines may have changed these globals, which later tests share. The tables are
  // rebuilt last, with the style already set back.
  multi_pv = 1;
  own_book = false;
  eval_style = STYLE_PESTO;
  init_eval_tables();
}

}  // namespace
