// Polyglot book: the key against published values, loading of good and bad files, the
// choice among a position's entries, and probes of a real book.
#include "book/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/real_book.h"
#include "movegen/movegen.h"
#include "test_support.h"

namespace {

struct RawEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
};

int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Polyglot packs to-square, from-square and promotion piece in that order from bit 0.
uint16_t pg_move(const char* from, const char* to, int promo = 0) {
  return static_cast<uint16_t>(sq(to) | (sq(from) << 6) | (promo << 12));
}

std::string temp_file(const std::string& name) {
  return testing::TempDir() + "quorvik_book_" + std::to_string(getpid()) + "_" + name;
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Writes the entries big-endian, with a learn field that the reader must ignore.
std::string write_book(const std::string& name, const std::vector<RawEntry>& entries) {
  std::vector<unsigned char> bytes;
  for (const RawEntry& e : entries) {
    for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(e.key >> (8 * i)));
    bytes.push_back(static_cast<unsigned char>(e.move >> 8));
    bytes.push_back(static_cast<unsigned char>(e.move));
    bytes.push_back(static_cast<unsigned char>(e.weight >> 8));
    bytes.push_back(static_cast<unsigned char>(e.weight));
    for (int i = 0; i < 4; ++i) bytes.push_back(0xA5);
  }
  std::string path = temp_file(name);
  write_bytes(path, bytes);
  return path;
}

// The tests play from their books with OwnBook on, and leave the engine as it starts: no
// book and OwnBook off.
class BookTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_setup();
    own_book = true;
  }
  void TearDown() override {
    book_load("");
    own_book = false;
    for (const std::string& p : files_) std::remove(p.c_str());
  }
  std::string book(const std::string& name, const std::vector<RawEntry>& entries) {
    files_.push_back(write_book(name, entries));
    return files_.back();
  }
  std::vector<std::string> files_;
};

TEST(PolyglotKey, MatchesPublishedKeys) {
  struct Case {
    const char* moves;
    const char* fen;
    uint64_t key;
  } cases[] = {
      {"start", START_FEN, 0x463b96181691fc9cULL},
      {"e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
      {"e4 d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
      {"e4 d5 e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
      {"e4 d5 e5 f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
      {"e4 d5 e5 f5 Ke2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
      {"e4 d5 e5 f5 Ke2 Kf7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
      {"a4 b5 h4 b4 c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
      {"a4 b5 h4 b4 c4 bxc3 Ra3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
       0x5c3f9b829b279560ULL},
  };
  for (const Case& c : cases) {
    Position pos = position_from(c.fen);
    EXPECT_EQ(polyglot_key(pos), c.key) << c.moves;
  }
}

// The key must not depend on how the position was reached: moves made on the board
// leave an en-passant square after every double push, capturable or not.
TEST(PolyglotKey, SameAfterMadeMoves) {
  static Position pos;
  pos = position_from(START_FEN);
  for (const char* text : {"e2e4", "d7d5", "e4e5", "f7f5"}) {
    MoveList list;
    generate_legal_moves(pos, list);
    Move found = 0;
    for (int i = 0; i < list.count; ++i)
      if (std::string(move_to_uci(list.moves[i])) == text) found = list.moves[i];
    ASSERT_NE(found, 0) << text;
    make_move(pos, found);
  }
  EXPECT_EQ(polyglot_key(pos), 0x22a48b5a8e47ff78ULL);
}

TEST_F(BookTest, RejectsFilesThatAreNoBook) {
  std::string good = book("good.bin", {{1, pg_move("e2", "e4"), 1}});
  std::string empty = temp_file("empty.bin");
  std::string short15 = temp_file("15.bin");
  std::string odd33 = temp_file("33.bin");
  files_.insert(files_.end(), {empty, short15, odd33});
  write_bytes(empty, {});
  write_bytes(short15, std::vector<unsigned char>(15, 0x11));
  write_bytes(odd33, std::vector<unsigned char>(33, 0x11));
  for (const std::string& bad : {empty, short15, odd33, temp_file("missing.bin"), testing::TempDir(), std::string()}) {
    ASSERT_TRUE(book_load(good.c_str()));
    EXPECT_FALSE(book_load(bad.c_str())) << bad;
    EXPECT_EQ(book_entry_count(), 0) << bad;
  }
}

TEST_F(BookTest, FailedLoadAfterGoodOneLeavesNoBook) {
  Position pos = position_from(START_FEN);
  std::string good = book("one.bin", {{polyglot_key(pos), pg_move("e2", "e4"), 1}});
  ASSERT_TRUE(book_load(good.c_str()));
  EXPECT_EQ(book_entry_count(), 1);
  EXPECT_EQ(std::string(move_to_uci(book_probe(pos))), "e2e4");

  EXPECT_FALSE(book_load(temp_file("not-there.bin").c_str()));
  EXPECT_EQ(book_probe(pos), 0);  // OwnBook is on, and there is nothing to play from
}

// Polyglot keys describe standard chess, so Chess960 never asks the book, even in the
// standard start position.
TEST_F(BookTest, OwnBookOffOrChess960MeansNoBookMove) {
  Position pos = position_from(START_FEN);
  ASSERT_TRUE(book_load(book("off.bin", {{polyglot_key(pos), pg_move("e2", "e4"), 1}}).c_str()));
  {
    Chess960Mode mode(true);
    EXPECT_EQ(book_probe(pos), 0);
  }
  EXPECT_NE(book_probe(pos), 0);
  own_book = false;
  EXPECT_EQ(book_probe(pos), 0);
}

// Polyglot castles by moving the king onto its own rook; a king that merely walks to the
// h- or a-file square next to it is a plain king move.
TEST_F(BookTest, DecodesCastling) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    const char* expect;  // UCI text of the move played, "0000" for none
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "h1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "a1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "h8", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "a8", "e8c8"},
      {"4k3/8/8/8/8/8/8/6K1 w - - 0 1", "g1", "h1", "g1h1"},
      // A rook on e1 that "castles" is no king move; e1h1 stays a rook move.
      {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "e1", "h1", "e1h1"},
      // Without the right the decoded e1g1 is illegal, so no book move.
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1", "h1", "0000"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Position pos = position_from(c.fen);
    std::string path = book("castle" + std::to_string(n++) + ".bin", {{polyglot_key(pos), pg_move(c.from, c.to), 5}});
    ASSERT_TRUE(book_load(path.c_str()));
    Move m = book_probe(pos);
    EXPECT_EQ(std::string(move_to_uci(m)), c.expect) << c.fen << " " << c.from << c.to;
    std::string e = c.expect;
    if (e == "e1g1" || e == "e8g8") {
      EXPECT_EQ(move_kind(m), KIND_CASTLE_KING);
    }
    if (e == "e1c1" || e == "e8c8") {
      EXPECT_EQ(move_kind(m), KIND_CASTLE_QUEEN);
    }
  }
}

TEST_F(BookTest, MatchesPromotionPiece) {
  const char* fen = "1n2k3/P7/8/8/8/8/4P3/4K3 w - - 0 1";
  struct Case {
    uint16_t move;
    const char* expect;
  } cases[] = {
      {pg_move("a7", "a8", 1), "a7a8n"}, {pg_move("a7", "a8", 4), "a7a8q"}, {pg_move("a7", "b8", 3), "a7b8r"},
      {pg_move("a7", "b8", 2), "a7b8b"},
      // Codes beyond queen name no piece, and a promotion code on a non-promoting move
      // matches nothing: no legal move is played for either.
      {pg_move("a7", "a8", 5), "0000"}, {pg_move("a7", "a8", 7), "0000"}, {pg_move("e2", "e4", 4), "0000"},
      // An illegal book move is never played.
      {pg_move("e2", "e5"), "0000"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Position pos = position_from(fen);
    ASSERT_TRUE(book_load(book("promo" + std::to_string(n++) + ".bin", {{polyglot_key(pos), c.move, 1}}).c_str()));
    EXPECT_EQ(std::string(move_to_uci(book_probe(pos))), c.expect) << c.move;
  }
}

// The run of a key sits between other keys; the probe must start at its first entry, take
// at most 64 of it, and never choose an entry of weight 0.
TEST_F(BookTest, ChoosesOnlyAmongFirst64WeightedEntries) {
  Position pos = position_from(START_FEN);
  uint64_t key = polyglot_key(pos);
  std::vector<RawEntry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back({key - 100 + i, pg_move("e2", "e3"), 7});
  for (int i = 0; i < 63; ++i) entries.push_back({key, pg_move("a2", "a3"), 0});
  entries.push_back({key, pg_move("d2", "d4"), 3});  // the 64th entry of the run
  for (int i = 0; i < 6; ++i) entries.push_back({key, pg_move("g1", "f3"), 1000});
  for (int i = 0; i < 40; ++i) entries.push_back({key + 1 + i, pg_move("e2", "e3"), 7});
  ASSERT_TRUE(book_load(book("cap.bin", entries).c_str()));
  EXPECT_EQ(book_entry_count(), static_cast<int32_t>(entries.size()));
  for (int i = 0; i < 200; ++i) {
    std::srand(i);
    EXPECT_EQ(std::string(move_to_uci(book_probe(pos))), "d2d4");
  }
}

TEST_F(BookTest, ZeroWeightsGiveNoMoveAndWeightsShareTheChoice) {
  Position pos = position_from(START_FEN);
  uint64_t key = polyglot_key(pos);
  ASSERT_TRUE(book_load(book("zero.bin", {{key, pg_move("e2", "e4"), 0}, {key, pg_move("d2", "d4"), 0}}).c_str()));
  EXPECT_EQ(book_probe(pos), 0);

  ASSERT_TRUE(book_load(book("ten.bin", {{key, pg_move("e2", "e4"), 0}, {key, pg_move("d2", "d4"), 10}}).c_str()));
  for (int i = 0; i < 100; ++i) {
    std::srand(i);
    EXPECT_EQ(std::string(move_to_uci(book_probe(pos))), "d2d4");
  }

  ASSERT_TRUE(book_load(book("even.bin", {{key, pg_move("e2", "e4"), 1}, {key, pg_move("d2", "d4"), 1}}).c_str()));
  int e4 = 0, d4 = 0;
  for (int i = 0; i < 200; ++i) {
    std::srand(i);
    std::string m = move_to_uci(book_probe(pos));
    e4 += m == "e2e4";
    d4 += m == "d2d4";
  }
  EXPECT_EQ(e4 + d4, 200);
  EXPECT_GT(e4, 0);
  EXPECT_GT(d4, 0);
}

TEST_F(BookTest, KeyAbsentGivesNoMove) {
  Position pos = position_from(START_FEN);
  uint64_t key = polyglot_key(pos);
  ASSERT_TRUE(book_load(book("absent.bin", {{key - 1, pg_move("e2", "e4"), 1}, {key + 1, pg_move("d2", "d4"), 1}}).c_str()));
  EXPECT_EQ(book_probe(pos), 0);
}

// ---- A real book -------------------------------------------------------------

// The from and to squares of every entry for key, found by reading the whole file the
// slow way, with castling turned into the king's two-square move.
std::vector<std::pair<int, int>> book_moves_for(const std::string& path, uint64_t key, const Position& pos) {
  std::vector<std::pair<int, int>> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  unsigned char rec[16];
  while (f && std::fread(rec, 1, 16, f) == 16) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | rec[i];
    if (k != key) continue;
    int m = (rec[8] << 8) | rec[9];
    int from = (m >> 6) & 63, to = m & 63;
    if (pos.board[from] % 6 == KING && from % 8 == 4 && (to % 8 == 7 || to % 8 == 0))
      to = (from & ~7) + (to % 8 == 7 ? 6 : 2);
    out.push_back({from, to});
  }
  if (f) std::fclose(f);
  return out;
}

TEST_F(BookTest, RealBookGivesLegalBookMoves) {
  std::string path = real_book_path();
  if (path.empty()) GTEST_SKIP() << "no gnuchess book installed";
  ASSERT_TRUE(book_load(path.c_str()));
  const char* fens[] = {
      START_FEN,
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",           // 1.e4
      "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",           // 1.d4
      "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",         // Sicilian
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",      // 1.e4 e5 2.Nf3 Nc6
      "rnbqkb1r/pppppppp/5n2/8/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3 0 2",         // 1.d4 Nf6 2.c4
      "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",    // Ruy Lopez 3...a6
  };
  for (const char* fen : fens) {
    static Position pos;
    pos = position_from(fen);
    std::vector<std::pair<int, int>> held = book_moves_for(path, polyglot_key(pos), pos);
    ASSERT_FALSE(held.empty()) << "book has no entry for " << fen;
    MoveList legal;
    generate_legal_moves(pos, legal);
    for (int trial = 0; trial < 20; ++trial) {
      std::srand(trial * 7919);
      Move m = book_probe(pos);
      if (m == 0) continue;  // a run with all weights 0, or an illegal entry, is allowed to give nothing
      bool is_legal = false;
      for (int i = 0; i < legal.count; ++i) is_legal |= legal.moves[i] == m;
      EXPECT_TRUE(is_legal) << fen << " " << move_to_uci(m);
      bool is_held = false;
      for (auto& fm : held) is_held |= fm.first == move_from(m) && fm.second == move_to(m);
      EXPECT_TRUE(is_held) << fen << " " << move_to_uci(m);
    }
    std::srand(1);
    EXPECT_NE(book_probe(pos), 0) << fen;
  }
}

}  // namespace
