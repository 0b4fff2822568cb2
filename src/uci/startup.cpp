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

// quorvik tune: the table on --list, else the numbers set and the command loop. A word
// refused ends the run with 2 before anything else has run, so a tuner's fault shows at
// once instead of as a match of unchanged engines.
static int tune_main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "--list") == 0) {
    print_tune_table(stdout);
    return 0;
  }
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--list") == 0) {
      std::fprintf(stderr, "tune: --list takes no other words\n");
      return 2;
    }
  char error[256];
  if (!apply_tune_args(argc - 2, argv + 2, error, sizeof error)) {
    std::fprintf(stderr, "%s\n", error);
    return 2;
  }
  engine_startup();
  uci_loop();
  engine_shutdown();
  return 0;
}

int engine_main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "tune") == 0) return tune_main(argc, argv);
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
