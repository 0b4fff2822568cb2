// Polyglot opening book: loading, the Polyglot key and the weighted choice of a book move.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct BookEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
};

// One record of a Polyglot file: key 8, move 2, weight 2, learn 4 bytes, all big-endian.
constexpr int BOOK_RECORD_SIZE = 16;

// A position never has more book moves than this worth choosing among.
constexpr int BOOK_MAX_CHOICES = 64;

// Layout of the Random64 table: 768 piece-square numbers, then castling, en passant, side.
constexpr int POLYGLOT_RANDOM_COUNT = 781;
constexpr int POLYGLOT_CASTLE_OFFSET = 768;
constexpr int POLYGLOT_EP_OFFSET = 772;
constexpr int POLYGLOT_TURN_OFFSET = 780;

extern const uint64_t POLYGLOT_RANDOM64[POLYGLOT_RANDOM_COUNT];

// The OwnBook option: the book answers only while it is on. Loading a book leaves it as
// it is, since a GUI sends only the options that differ from their defaults, in any order.
extern bool own_book;

// ---- Functions -------------------------------------------------------------

// Replaces the loaded book with the file at path; false (and no book) when it cannot be
// read. OwnBook stays as it was.
bool book_load(const char* path);
// A legal move of pos from the book, or 0.
Move book_probe(Position& pos);
uint64_t polyglot_key(const Position& pos);
// Number of entries held; 0 without a book.
int32_t book_entry_count();
