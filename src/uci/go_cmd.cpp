#include <cstring>

#include <cstdio>

#include "book/book.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/pool.h"
#include "search/report.h"
#include "search/timeman.h"
#include "search/thread.h"
#include "tools/perft.h"
#include "uci/input.h"
#include "uci/uci.h"

// The search every go of the command loop runs on. Static storage: the record is large.
static SharedSearch command_record;

SharedSearch& command_search() { return command_record; }

// Each parameter writes its own field with that field's type, so a field can change its
// type without the parser writing past it.
struct GoParameter {
  const char* word;
  void (*set)(SearchLimits& limits, const char* text);  // text: what follows the word
  bool starts_moves;  // the tokens after it are moves
};

// Matched in this order, each as a prefix of its own length: a token that merely begins
// with a word (depthx) counts as that word with no number after it. No move text begins
// with a word, since a move has a digit second.
static const GoParameter GO_PARAMETERS[] = {
    {"wtime", [](SearchLimits& l, const char* t) { l.wtime = parse_int(t); }, false},
    {"btime", [](SearchLimits& l, const char* t) { l.btime = parse_int(t); }, false},
    {"winc", [](SearchLimits& l, const char* t) { l.winc = parse_int(t); }, false},
    {"binc", [](SearchLimits& l, const char* t) { l.binc = parse_int(t); }, false},
    {"movestogo", [](SearchLimits& l, const char* t) { l.movestogo = parse_int(t); }, false},
    {"movetime", [](SearchLimits& l, const char* t) { l.movetime = parse_int(t); }, false},
    {"depth", [](SearchLimits& l, const char* t) { l.depth = parse_int(t); }, false},
    {"nodes", [](SearchLimits& l, const char* t) { l.nodes = parse_int64(t); }, false},
    {"infinite", [](SearchLimits& l, const char*) { l.infinite = 1; }, false},
    {"ponder", [](SearchLimits& l, const char*) { l.ponder = 1; }, false},
    {"mate", [](SearchLimits& l, const char* t) { l.mate = parse_int(t); }, false},
    {"searchmoves", [](SearchLimits& l, const char*) { l.searchmoves_given = 1; }, true},
};

static const GoParameter* parameter_at(const char* p) {
  for (const GoParameter& gp : GO_PARAMETERS)
    if (std::strncmp(p, gp.word, std::strlen(gp.word)) == 0) return &gp;
  return nullptr;
}

SearchLimits parse_go(const char* line, Position& pos) {
  SearchLimits limits = {};
  size_t len = std::strlen(line);
  const char* p = line + (len < 2 ? len : 2);
  // After searchmoves, every token that is no parameter word is a move; unknown and
  // illegal ones are skipped.
  bool in_moves = false;
  while (*p) {
    while (*p == ' ') p++;
    const GoParameter* gp = parameter_at(p);
    if (gp) {
      p += std::strlen(gp->word);
      in_moves = gp->starts_moves;
      gp->set(limits, p);
    } else if (in_moves && *p) {
      const Move m = legal_move_from_text(pos, p);
      if (m != MOVE_NONE && limits.searchmove_count < MAX_MOVES) limits.searchmoves[limits.searchmove_count++] = m;
    }
    while (*p && *p != ' ') p++;
  }
  return limits;
}

// "go perft N", the form move-generator tools send; 0 when the line is no such command.
static int perft_depth(const char* line) {
  const char* p = line + 2;
  while (*p == ' ') ++p;
  if (std::strncmp(p, "perft", 5) != 0 || (p[5] != ' ' && p[5] != '\0')) return 0;
  const int depth = parse_int(p + 5);
  return depth > 0 ? depth : DEFAULT_PERFT_DEPTH;
}

void cmd_go(const char* line, Position& pos) {
  if (const int depth = perft_depth(line)) {
    perft_divide(pos, depth, input_holds_stop);
    return;
  }
  SearchLimits limits = parse_go(line, pos);
  SharedSearch& s = command_record;
  s.input = COMMAND_INPUT;
  lag_watch_go(lag_watch, limits, pos, now_ms());
  // The book knows nothing of a restricted root or of mates; an analysis wants a search.
  if (own_book && !limits.infinite && !limits.searchmoves_given && limits.mate <= 0) {
    Move m = book_probe(pos);
    if (m != MOVE_NONE) {
      search_begin(s, limits);
      // Tells the interface why this move comes without a score.
      std::printf("info string book move %s\n", move_to_uci(pos, m));
      answer_bestmove(s, pos, m, nullptr);
      return;
    }
  }
  run_search(s, pos, limits, pool.size);
}
