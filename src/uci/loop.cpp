#include <cstring>

#include "uci/input.h"
#include "uci/uci.h"

void uci_loop() {
  // Both records are large; static storage keeps them off the stack.
  static Position pos;
  static char line[LINE_SIZE];
  set_fen(pos, START_FEN);
  for (;;) {
    // Lines queued during the last search come before anything newer on standard input.
    if (!pending_pop(line) && !read_line(line)) return;
    if (std::strcmp(line, "quit") == 0) return;
    handle_command(line, pos);
  }
}
