#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/pst.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/uci.h"

char syzygy_path[SYZYGY_PATH_SIZE];

static const char* const UCI_OPTION_LINES[] = {
    "option name Hash type spin default 64 min 1 max 2048",
    "option name Threads type spin default 1 min 1 max 1",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name OwnBook type check default false",
    "option name BookFile type string default champions.bin",
    "option name Style type combo default PeSTO var PeSTO var Linear",
    "option name SyzygyPath type string default <empty>",
};

void print_uci_block() {
  std::printf("id name %s\n", ENGINE_NAME);
  std::printf("id author %s\n", ENGINE_AUTHOR);
  for (const char* text : UCI_OPTION_LINES) std::printf("%s\n", text);
  std::printf("uciok\n");
  std::fflush(stdout);
}

static const char* skip_blanks(const char* p) {
  while (*p == ' ') p++;
  return p;
}

static void set_hash(const char* value) {
  int32_t n = parse_int(value);
  tt_resize(n < HASH_MIN_MIB ? HASH_MIN_MIB : (n > HASH_MAX_MIB ? HASH_MAX_MIB : n));
}

static void set_multi_pv(const char* value) {
  int32_t n = parse_int(value);
  multi_pv = n < 1 ? 1 : (n > MULTI_PV_MAX ? MULTI_PV_MAX : n);
}

static void set_own_book(const char* value) { own_book = std::strncmp(skip_blanks(value), "true", 4) == 0; }

static void set_book_file(const char* value) { book_load(skip_blanks(value)); }

static void set_style(const char* value) {
  eval_style = std::strncmp(skip_blanks(value), "Linear", 6) == 0 ? STYLE_LINEAR : STYLE_PESTO;
  init_eval_tables();
}

static void set_syzygy_path(const char* value) {
  const char* v = skip_blanks(value);
  // "<empty>" is the announced default, which a GUI echoes back when nothing was chosen.
  if (*v == '\0' || std::strncmp(v, "<empty>", 7) == 0) return;
  std::snprintf(syzygy_path, sizeof syzygy_path, "%s", v);
  tb_configure(syzygy_path);
}

struct OptionSetter {
  const char* name;
  void (*apply)(const char* value);
};

// Threads is announced but has nothing to set, so it falls through to "ignored".
static const OptionSetter OPTION_SETTERS[] = {
    {"Hash", set_hash},         {"MultiPV", set_multi_pv}, {"OwnBook", set_own_book},
    {"BookFile", set_book_file}, {"Style", set_style},      {"SyzygyPath", set_syzygy_path},
};

void cmd_setoption(const char* line) {
  const char* name = std::strstr(line, "name");
  if (!name) return;
  const char* value = std::strstr(line, "value");
  if (!value) return;
  name = skip_blanks(name + 4);
  value += 5;
  for (const OptionSetter& o : OPTION_SETTERS) {
    if (std::strncmp(name, o.name, std::strlen(o.name)) != 0) continue;
    o.apply(value);
    return;
  }
}
