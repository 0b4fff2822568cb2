// Board display and the two move-generator consistency checks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "uci/uci_test_support.h"

namespace {

const char* const BORDER = "  +---+---+---+---+---+---+---+---+\n";

// Rows run from rank 8 down, so i = 0 gives "8 | r | n ...". Each row closes with a border, which
// makes nine with the one on top.
std::string start_display() {
  std::string s = std::string("\n") + BORDER;
  const char* ranks[8] = {"r | n | b | q | k | b | n | r", "p | p | p | p | p | p | p | p", ". | . | . | . | . | . | . | .",
                          ". | . | . | . | . | . | . | .", ". | . | . | . | . | . | . | .", ". | . | . | . | . | . | . | .",
                          "P | P | P | P | P | P | P | P", "R | N | B | Q | K | B | N | R"};
  for (int i = 0; i < 8; i++) s += std::to_string(8 - i) + " | " + ranks[i] + " |\n" + BORDER;
  // The hash is a literal, so a change of the Zobrist numbers fails here, while key_text follows
  // such a change.
  s += "    a   b   c   d   e   f   g   h\n\nSide: white\nCastling: KQkq\n50-move: 0, Hash: e2adaad23b96d882\n";
  return s;
}

TEST(Diagnostics, DisplayOfTheStartPositionIsExact) {
  init_engine_tables();
  static Position pos;
  set_fen(pos, START_FEN);
  EXPECT_EQ(run_line("d", pos), start_display());
}

// The key set_fen computes for the FEN, as the display prints it.
std::string key_text(const char* fen) {
  static Position pos;
  set_fen(pos, fen);
  char text[40];
  std::snprintf(text, sizeof text, "%016llx\n", static_cast<unsigned long long>(pos.key));
  return text;
}

// A missing marker gives an empty string, so the comparison fails with readable text; substr at
// npos would throw.
std::string tail_from(const std::string& text, const char* marker) {
  size_t at = text.find(marker);
  return at == std::string::npos ? "" : text.substr(at);
}

TEST(Diagnostics, DisplayShowsEnPassantNoRightsAndTheKeyOfThePlayedPosition) {
  init_engine_tables();
  static Position pos;
  run_line("position startpos moves e2e4", pos);
  // e3 is shown although no black pawn can capture there, and the key must include it, as it does
  // when set_fen reads the same square from a FEN.
  EXPECT_EQ(tail_from(run_line("d", pos), "\nSide"), "\nSide: black\nCastling: KQkq\nEP square: e3\n50-move: 0, Hash: " +
                                                        key_text("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  // The rook is back on h1, but its first step cost the right for good, and the key has to show
  // that. Three moves without a pawn move or capture make the clock 3.
  run_line("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves h1h2 e8d8 h2h1", pos);
  EXPECT_EQ(tail_from(run_line("d", pos), "\nSide"),
            "\nSide: black\nCastling: \n50-move: 3, Hash: " + key_text("3k4/8/8/8/8/8/8/4K2R b - - 3 2"));
}

TEST(Diagnostics, DupcheckCountsPseudoLegalMoves) {
  init_engine_tables();
  static Position pos;
  const struct {
    const char* fen;
    const char* want;
  } cases[] = {
      {START_FEN, "Total pseudo-legal: 20, Duplicates: 0\n"},
      // In check: the generator still emits every pseudo-legal move.
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "Total pseudo-legal: 5, Duplicates: 0\n"},
  };
  // In the second position the king on e1 has five moves: d1, e2 and f2 are attacked by the queen,
  // f1 and the capture on d2 are legal. All five count.
  for (auto& c : cases) {
    set_fen(pos, c.fen);
    EXPECT_EQ(run_line("dupcheck", pos), c.want) << c.fen;
  }
}

TEST(Diagnostics, IllegalcheckAgreesAndLeavesThePositionUntouched) {
  init_engine_tables();
  static Position pos, before;
  for (const char* fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                          "4k3/8/8/8/8/8/8/8 w - - 0 1"}) {
    set_fen(pos, fen);
    // memcpy takes padding bytes along, which an assignment need not copy and the memcmp below
    // would compare.
    std::memcpy(&before, &pos, sizeof pos);
    EXPECT_EQ(run_line("illegalcheck", pos), "No illegal moves found among move_is_legal=true set.\n") << fen;
    // Entries above history_len are scratch that every make_move writes.
    EXPECT_EQ(std::memcmp(&before, &pos, offsetof(Position, history)), 0) << fen;
  }
}

}  // namespace
