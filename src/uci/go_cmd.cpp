#include <cstddef>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "search/driver.h"
#include "uci/uci.h"

struct GoParameter {
  const char* word;
  size_t offset;  // of the int32 field in SearchLimits
  bool takes_number;
};

// Matched in this order, each as a prefix of its own length: a token that merely begins
// with a word (depthx) counts as that word with no number after it.
static const GoParameter GO_PARAMETERS[] = {
    {"wtime", offsetof(SearchLimits, wtime), true},
    {"btime", offsetof(SearchLimits, btime), true},
    {"winc", offsetof(SearchLimits, winc), true},
    {"binc", offsetof(SearchLimits, binc), true},
    {"movestogo", offsetof(SearchLimits, movestogo), true},
    {"movetime", offsetof(SearchLimits, movetime), true},
    {"depth", offsetof(SearchLimits, depth), true},
    {"nodes", offsetof(SearchLimits, nodes), true},
    {"infinite", offsetof(SearchLimits, infinite), false},
};

SearchLimits parse_go(const char* line) {
  SearchLimits limits;
  std::memset(&limits, 0, sizeof limits);
  size_t len = std::strlen(line);
  const char* p = line + (len < 2 ? len : 2);
  while (*p) {
    while (*p == ' ') p++;
    for (const GoParameter& gp : GO_PARAMETERS) {
      size_t n = std::strlen(gp.word);
      if (std::strncmp(p, gp.word, n) != 0) continue;
      p += n;
      int32_t value = gp.takes_number ? parse_int(p) : 1;
      std::memcpy(reinterpret_cast<char*>(&limits) + gp.offset, &value, sizeof value);
      break;
    }
    while (*p && *p != ' ') p++;
  }
  return limits;
}

void cmd_go(const char* line, Position& pos) {
  SearchLimits limits = parse_go(line);
  if (own_book && !limits.infinite) {
    Move m = book_probe(pos);
    if (m != MOVE_NONE) {
      print_bestmove(pos, m, nullptr);
      return;
    }
  }
  run_search(pos, limits);
}
