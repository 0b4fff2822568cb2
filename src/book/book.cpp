// The loaded Polyglot book and the weighted random choice of a move from it.
#include "book/book.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "movegen/movegen.h"
#include "platform/platform.h"

bool own_book;

namespace {

BookEntry* book_entries = nullptr;
int32_t book_count = 0;

uint64_t read_be(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

void book_free() {
  std::free(book_entries);
  book_entries = nullptr;
  book_count = 0;
}

// The whole file in one heap buffer of *size bytes, or null when it is not a plausible book.
unsigned char* read_book_file(const char* path, int32_t* size) {
  FILE* f = path && is_regular_file(path) ? std::fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  long len = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
  // The entry count is 32-bit, so a file beyond that is no book we can hold.
  bool plausible = len >= BOOK_RECORD_SIZE && len <= INT32_MAX && len % BOOK_RECORD_SIZE == 0 &&
                   std::fseek(f, 0, SEEK_SET) == 0;
  unsigned char* buf = plausible ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(len))) : nullptr;
  if (buf && std::fread(buf, 1, static_cast<size_t>(len), f) != static_cast<size_t>(len)) {
    std::free(buf);
    buf = nullptr;
  }
  std::fclose(f);
  *size = buf ? static_cast<int32_t>(len) : 0;
  return buf;
}

// The index of the first entry with key, or -1.
int32_t find_first(uint64_t key) {
  int32_t lo = 0, hi = book_count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    uint64_t k = book_entries[mid].key;
    if (k == key) {
      while (mid > 0 && book_entries[mid - 1].key == key) --mid;
      return mid;
    }
    if (k < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// The weighted choice among the run at first; 0 when nothing there carries weight.
uint16_t choose_book_move(int32_t first) {
  uint16_t moves[BOOK_MAX_CHOICES];
  uint16_t weights[BOOK_MAX_CHOICES];
  int n = 0;
  int32_t total = 0;
  for (int32_t i = first; i < book_count && n < BOOK_MAX_CHOICES && book_entries[i].key == book_entries[first].key;
       ++i, ++n) {
    moves[n] = book_entries[i].move;
    weights[n] = book_entries[i].weight;
    total += weights[n];
  }
  if (n == 0 || total == 0) return 0;
  int32_t r = std::rand() % total;
  int32_t acc = 0;
  for (int i = 0; i < n; ++i) {
    acc += weights[i];
    if (acc > r) return moves[i];
  }
  return 0;
}

}  // namespace

bool book_load(const char* path) {
  book_free();
  int32_t size = 0;
  unsigned char* buf = read_book_file(path, &size);
  if (!buf) return false;
  int32_t count = size / BOOK_RECORD_SIZE;
  BookEntry* entries = static_cast<BookEntry*>(std::malloc(sizeof(BookEntry) * static_cast<size_t>(count)));
  if (!entries) {
    std::free(buf);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char* rec = buf + static_cast<size_t>(i) * BOOK_RECORD_SIZE;
    entries[i].key = read_be(rec, 8);
    entries[i].move = static_cast<uint16_t>(read_be(rec + 8, 2));
    entries[i].weight = static_cast<uint16_t>(read_be(rec + 10, 2));
  }
  std::free(buf);
  book_entries = entries;
  book_count = count;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return true;
}

int32_t book_entry_count() { return book_count; }

Move book_probe(Position& pos) {
  // Polyglot keys and moves describe standard chess; a Chess960 game never asks the book.
  if (!own_book || chess960 || !book_entries || book_count == 0) return 0;
  int32_t first = find_first(polyglot_key(pos));
  if (first < 0) return 0;
  uint16_t pm = choose_book_move(first);
  if (pm == 0) return 0;

  int to_file = pm & 7, to_rank = (pm >> 3) & 7;
  int from_file = (pm >> 6) & 7, from_rank = (pm >> 9) & 7;
  int promo = (pm >> 12) & 7;
  int from = make_square(from_file, from_rank);
  int to = make_square(to_file, to_rank);

  // Polyglot writes castling as the king taking its own rook; we move the king two files.
  int moved = pos.board[from];
  if (moved != NO_PIECE && piece_type(moved) == KING && from_file == 4) {
    if (to_file == 7) to = make_square(6, from_rank);
    if (to_file == 0) to = make_square(2, from_rank);
  }

  MoveList list;
  generate_legal_moves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    Move m = list.moves[i];
    if (move_from(m) != from || move_to(m) != to) continue;
    if (promo == 0) return m;
    if (is_promotion(m) && promotion_type(m) == promo) return m;
  }
  return 0;
}
