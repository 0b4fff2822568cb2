#include <cstdio>
#include <cstring>

#include "uci/engine_setup.h"
#include "search/pool.h"
#include "search/random.h"
#include "search/tt.h"
#include "tools/perft.h"
#include "uci/uci.h"

void engine_startup() {
  // A GUI waits for each reply line; nothing may sit in a buffer.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  engine_setup();
  random_seed(random_startup_seed());
}

void engine_shutdown() {
  pool_end();
  tt_release();
}

int engine_main(int argc, char** argv) {
  engine_startup();
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    char line[32];
    std::snprintf(line, sizeof line, "bench %d", argc > 2 ? parse_int(argv[2]) : DEFAULT_BENCH_DEPTH);
    static Position pos;
    set_fen(pos, START_FEN);
    handle_command(line, pos);
  } else if (argc > 1 && std::strcmp(argv[1], "perfttest") == 0) {
    perft_suite();
  } else {
    uci_loop();
  }
  engine_shutdown();
  return 0;
}
