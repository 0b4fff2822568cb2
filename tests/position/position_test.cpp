/*
 * Checks positions by three yardsticks: fixed keys and field values, a second position parsed from
 * text, and a saved copy of the record. The FEN tests feed set_fen good and bad text; the move
 * tests take a position, find a move by its text among the generated ones, make it, compare, then
 * unmake it. expect_consistent rebuilds the derived fields from the board alone, so it catches an
 * incremental update that drifted, while same_record catches an unmake that left something behind.
 * Squares count from a1 = 0 along the ranks, so e3 is 4 + 2 * 8 = 20.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "movegen/movegen.h"
#include "position/position_checks.h"
#include "test_support.h"

namespace {

// Goes through the generator rather than encoding the text directly, so the returned move carries
// the kind (capture, castling, promotion) that make_move needs. A miss records a failure without
// ending the test and yields MOVE_NONE.
Move find_move(Position& pos, const char* text) {
  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (std::strcmp(move_to_uci(list.moves[i]), text) == 0) return list.moves[i];
  ADD_FAILURE() << "no legal move " << text;
  return MOVE_NONE;
}

// Each text is looked up in the position the previous move left, so the moves must be in game
// order and alternate sides.
void play(Position& pos, std::initializer_list<const char*> moves) {
  for (const char* m : moves) make_move(pos, find_move(pos, m));
}

}  // namespace

// Samples the first and last entries of the tables, so a change in the numbers or in their order
// shows here before it shows as wrong position keys below.
TEST(Zobrist, PublishedValuesComeOut) {
  engine_setup();
  EXPECT_EQ(zobrist_piece[0][0], 0xd71c00a34d25e912ULL);
  EXPECT_EQ(zobrist_piece[0][1], 0xa40d861ab367a640ULL);
  EXPECT_EQ(zobrist_piece[11][63], 0x357c8d5affe25b08ULL);
  EXPECT_EQ(zobrist_castling[0], 0x5f998ed742965dbeULL);
  EXPECT_EQ(zobrist_castling[15], 0x76a116f6e9598fc0ULL);
  EXPECT_EQ(zobrist_ep[0], 0x3c43f26bfaaeccdfULL);
  EXPECT_EQ(zobrist_ep[7], 0x3a2f16e74fb3945aULL);
  EXPECT_EQ(zobrist_side, 0xe89c266a54a6a5f2ULL);
}

TEST(Fen, StartPosition) {
  Position pos = position_from(START_FEN);
  EXPECT_EQ(pos.side, WHITE);
  // One bit for each of the four rights, all set.
  EXPECT_EQ(pos.castling, 15);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  EXPECT_EQ(pos.halfmove_clock, 0);
  EXPECT_EQ(pos.fullmove_number, 1);
  EXPECT_EQ(pos.history_len, 0);
  EXPECT_EQ(pos.key, 0xe2adaad23b96d882ULL);
  EXPECT_EQ(pos.pawn_key, 0xd5f63da4c273a486ULL);
  // The two armies mirror each other, so their piece-square scores cancel.
  EXPECT_EQ(pos.pst_total, 0);
  expect_consistent(pos);
}

TEST(Fen, ShortAndEmptyForms) {
  Position empty = position_from("8/8/8/8/8/8/8/8 w - - 0 1");
  // With no men, White to move and no en-passant square, only the castling term is left, so the
  // key equals zobrist_castling[0].
  EXPECT_EQ(empty.key, 0x5f998ed742965dbeULL);
  EXPECT_EQ(empty.pawn_key, 0u);

  // Fields missing from the end of the text take defaults: White to move, no rights, no en-passant
  // square, clock 0, move 1.
  Position placement_only = position_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(placement_only.side, WHITE);
  EXPECT_EQ(placement_only.castling, 0);
  EXPECT_EQ(placement_only.ep_square, NO_SQUARE);
  EXPECT_EQ(placement_only.halfmove_clock, 0);
  EXPECT_EQ(placement_only.fullmove_number, 1);
  expect_consistent(placement_only);

  Position no_fullmove = position_from("4k3/8/8/8/8/8/8/4K3 b - - 12");
  EXPECT_EQ(no_fullmove.side, BLACK);
  EXPECT_EQ(no_fullmove.halfmove_clock, 12);
  EXPECT_EQ(no_fullmove.fullmove_number, 1);

  Position dash = position_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(dash.castling, 0);
}

// The square stays set after e2e4 although no black pawn can capture there, and its file is
// hashed. Text and play must agree on this, or the same position would have two keys.
TEST(Fen, EnPassantFieldMatchesThePlayedDoublePush) {
  Position fen = position_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(fen.ep_square, 20);
  Position played = position_from(START_FEN);
  play(played, {"e2e4"});
  EXPECT_EQ(played.key, 0x9920ca2c579d60a6ULL);
  EXPECT_EQ(fen.key, played.key);
}

// Text that describes no board must leave a consistent record and report false.
TEST(Fen, RejectsTextThatDescribesNoBoard) {
  struct Case {
    const char* fen;
    // Men already on the board when reading stopped. Text runs from the eighth rank down, so
    // "rnbqkx" keeps five, and a man that breaks a rule is refused before it is placed.
    int pieces_kept;
  };
  const Case cases[] = {
      {"rnbqkxnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},  // stray letter after five men
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 8},    // nine squares on a rank
      {"9/8/8/8/8/8/8/8 w - - 0 1", 0},
      {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 7},       // seven squares on a rank
      {"8/8/8/8/8/8/8/8/8 w - - 0 1", 0},                                // nine ranks
      {"8/8/8/8/8/8/8 w - - 0 1", 0},                                    // seven ranks
      {"P7/8/8/8/8/8/8/k6K w - - 0 1", 0},                               // pawn on the eighth rank
      {"k6K/8/8/8/8/8/8/p7 w - - 0 1", 2},                               // pawn on the first rank
      {"kK6/K7/8/8/8/8/8/8 w - - 0 1", 2},                               // second white king
      {"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/k6K w - - 0 1", 32},  // 33 men
      {"", 0},
  };
  for (const Case& c : cases) {
    engine_setup();
    // Shared by all cases, so each starts from what the last one left: the empty text must bring
    // the 32 queens of the case before it down to 0.
    static Position pos;
    EXPECT_FALSE(set_fen(pos, c.fen)) << c.fen;
    EXPECT_EQ(popcount(pos.occupied), c.pieces_kept) << c.fen;
    expect_consistent(pos);
  }
}

// The pawn on e4 with Black to move would make e3 acceptable, so only the spelling of the field is
// wrong: rank 9, file z, one character, three characters.
TEST(Fen, EnPassantFieldMustNameARealSquare) {
  engine_setup();
  static Position pos;
  for (const char* fen : {"4k3/8/8/8/4P3/8/8/4K3 b - e9 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - z3 0 1",
                          "4k3/8/8/8/4P3/8/8/4K3 b - e 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - e33 0 1"}) {
    EXPECT_FALSE(set_fen(pos, fen)) << fen;
    EXPECT_EQ(pos.ep_square, NO_SQUARE) << fen;
    expect_consistent(pos);
  }
}

// Rights and en-passant squares the board cannot have are dropped rather than trusted,
// because make_move would move a king or rook, or remove a pawn, that is not there.
TEST(Fen, DropsRightsAndEnPassantTheBoardCannotHave) {
  Position no_rooks = position_from("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1");
  EXPECT_EQ(no_rooks.castling, 0);
  Position king_moved = position_from("r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1");
  // White's king stands on e2, so White's two rights go although both rooks are at home; Black's
  // remain as the upper bits, 4 + 8 = 12.
  EXPECT_EQ(king_moved.castling, 12);
  Position no_victim = position_from("4k3/8/8/8/8/8/8/4K3 b - e3 0 1");
  EXPECT_EQ(no_victim.ep_square, NO_SQUARE);
  // The pawn on e4 is there, but with White to move the square behind a double push would have to
  // lie on the sixth rank.
  Position wrong_rank = position_from("4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1");
  EXPECT_EQ(wrong_rank.ep_square, NO_SQUARE);
  expect_consistent(wrong_rank);
}

TEST(Fen, ClockFieldsKeepTheirDigitsAndStayBounded) {
  Position junk = position_from("4k3/8/8/8/8/8/8/4K3 w - - 7x 9y");
  EXPECT_EQ(junk.halfmove_clock, 7);
  EXPECT_EQ(junk.fullmove_number, 9);
  // Twenty nines do not fit in 64 bits. The clock must end up large but bounded, not wrapped round
  // to a small or negative number.
  Position huge = position_from("4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1");
  EXPECT_GT(huge.halfmove_clock, 100);
  EXPECT_LE(huge.halfmove_clock, 1000000);
}

// Boards of letters, empty squares marked either way, give the placement set_fen reads
// back to the same board.
TEST(Fen, PlacementOfALetterBoard) {
  const char* const placements[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "K7/8/8/8/8/8/8/7k",
                                    "4k3/8/8/8/8/8/8/4K2R"};
  for (const char* placement : placements) {
    static Position pos;
    ASSERT_TRUE(set_fen(pos, (std::string(placement) + " w - - 0 1").c_str())) << placement;
    for (const char empty : {'\0', '.'}) {
      char board[64];
      for (int sq = 0; sq < 64; ++sq) board[sq] = pos.board[sq] == NO_PIECE ? empty : PIECE_LETTERS[pos.board[sq]];
      char out[FEN_PLACEMENT_SIZE];
      fen_placement(board, out);
      EXPECT_STREQ(out, placement);
    }
  }
}

TEST(MoveText, Formats) {
  struct Case {
    Move move;
    const char* text;
  };
  const Case cases[] = {
      {encode_move(12, 28, KIND_DOUBLE_PUSH), "e2e4"},     {encode_move(52, 60, KIND_PROMO_Q), "e7e8q"},
      {encode_move(49, 56, KIND_PROMO_CAPTURE_N), "b7a8n"}, {encode_move(4, 6, KIND_CASTLE_KING), "e1g1"},
      {encode_move(60, 58, KIND_CASTLE_QUEEN), "e8c8"},     {MOVE_NONE, "0000"},
      {MOVE_NULL, "0000"},
  };
  for (const Case& c : cases) EXPECT_STREQ(move_to_uci(c.move), c.text);
  // Both calls return the same buffer, and the pointer comparison below proves it: first reads
  // "g1f3" after the second call. Use or copy the text before calling again.
  const char* first = move_to_uci(encode_move(12, 28, KIND_DOUBLE_PUSH));
  const char* second = move_to_uci(encode_move(6, 21, KIND_QUIET));
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "g1f3");
}

TEST(MakeMove, GameStateFields) {
  Position pos = position_from(START_FEN);
  play(pos, {"e2e4"});
  EXPECT_EQ(pos.ep_square, 20);
  EXPECT_EQ(pos.halfmove_clock, 0);
  EXPECT_EQ(pos.fullmove_number, 1);
  EXPECT_EQ(pos.history_len, 1);
  play(pos, {"e7e5"});
  EXPECT_EQ(pos.ep_square, 44);
  // The move number rises only after Black's move.
  EXPECT_EQ(pos.fullmove_number, 2);
  EXPECT_EQ(pos.history_len, 2);
  // An entry holds the key from before its move: entry 0 is the start position, entry 1 the
  // position after e2e4.
  EXPECT_EQ(pos.history[0].key, 0xe2adaad23b96d882ULL);
  EXPECT_EQ(pos.history[1].key, 0x9920ca2c579d60a6ULL);
  play(pos, {"g1f3"});
  EXPECT_EQ(pos.halfmove_clock, 1);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  expect_consistent(pos);
}

// Each special move changes more than one square; make must place every piece and unmake
// must give back the exact record.
TEST(MakeMove, SpecialMovesAndExactRestore) {
  struct Case {
    const char* fen;
    const char* move;
    const char* expected_fen;  // board after the move, compared through a fresh set_fen
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "4k3/8/8/8/8/3p4/8/4K3 w - - 0 2"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 5 9", "a2a1q", "4k3/8/8/8/8/8/8/q3K3 w - - 0 10"},
  };
  for (const Case& c : cases) {
    static Position pos, before, expected;
    pos = position_from(c.fen);
    // Copied before find_move, so the final comparison also covers move generation, which works on
    // the same record.
    before = pos;
    Move m = find_move(pos, c.move);
    make_move(pos, m);
    // set_fen computes the key from scratch, which makes it an independent check on the one
    // make_move updated. For h1h8 the expected rights are "Qq", since the rook's move costs White
    // one right and its capture costs Black one.
    set_fen(expected, c.expected_fen);
    EXPECT_EQ(std::memcmp(pos.board, expected.board, sizeof pos.board), 0) << c.move;
    EXPECT_EQ(pos.key, expected.key) << c.move;
    EXPECT_EQ(pos.castling, expected.castling) << c.move;
    EXPECT_EQ(pos.halfmove_clock, expected.halfmove_clock) << c.move;
    EXPECT_EQ(pos.fullmove_number, expected.fullmove_number) << c.move;
    expect_consistent(pos);
    unmake_move(pos, m);
    EXPECT_TRUE(same_record(pos, before)) << c.move;
  }
}

namespace {

// Walks the whole legal tree and checks, at every node, that each make leaves a
// consistent record and each unmake restores it byte for byte.
void walk(Position& pos, int depth) {
  // One slot per remaining depth, so a deeper call never overwrites the copy its caller still
  // needs; depth must stay below 8. Being static also keeps these large records off the stack.
  static Position saved[8];
  if (depth == 0) return;
  Move moves[MAX_MOVES];
  Move* end = generate_all_moves(pos, moves);
  saved[depth] = pos;
  for (Move* m = moves; m < end; ++m) {
    make_move(pos, *m);
    // The generated moves may leave the mover's king attacked, which is known only after the move
    // is made. Such a move is not searched further but is still unmade and compared.
    if (mover_king_safe(pos)) {
      expect_consistent(pos);
      walk(pos, depth - 1);
    }
    unmake_move(pos, *m);
    ASSERT_TRUE(same_record(pos, saved[depth])) << move_to_uci(*m);
  }
}

}  // namespace

TEST(MakeMove, RestoresEveryFieldThroughoutATree) {
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                          // Chess960: castlings onto the rook's square and across it at every ply.
                          "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
                          "2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/1R1K1R2 w FBfc - 0 1"}) {
    static Position pos;
    pos = position_from(fen);
    walk(pos, SANITIZED_BUILD ? 2 : 3);
  }
}

// The position has an en-passant square, so passing must clear it and unmaking must bring it back.
// A pass also takes a history entry and advances the clock from 0 to 1.
TEST(MakeMove, NullMoveRestores) {
  static Position pos, before;
  pos = position_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  before = pos;
  make_null_move(pos);
  EXPECT_EQ(pos.side, WHITE);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  EXPECT_EQ(pos.history_len, 1);
  EXPECT_EQ(pos.halfmove_clock, 1);
  expect_consistent(pos);
  unmake_null_move(pos);
  EXPECT_TRUE(same_record(pos, before));
}

TEST(History, TrimKeepsTheNewestEntries) {
  static Position pos;
  pos = position_from(START_FEN);
  // Ten rounds of four knight moves give 40 entries, the newest at index 39.
  for (int i = 0; i < 10; ++i) play(pos, {"g1f3", "g8f6", "f3g1", "f6g8"});
  uint64_t newest = pos.history[39].key, key = pos.key;
  // Dropping the oldest 24 moves entry 39 to index 15. The current key is not part of the history
  // and stays; a limit above the length, as below, changes nothing.
  trim_history(pos, 16);
  EXPECT_EQ(pos.history_len, 16);
  EXPECT_EQ(pos.history[15].key, newest);
  EXPECT_EQ(pos.key, key);
  trim_history(pos, 100);
  EXPECT_EQ(pos.history_len, 16);
}
