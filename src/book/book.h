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

// The OwnBook option; book_load switches it off at its start and on when the book loaded.
extern bool own_book;

// ---- Functions -------------------------------------------------------------

bool book_load(const char* path);
Move book_probe(Position& pos);
uint64_t polyglot_key(const Position& pos);
