// libFuzzer target: an arbitrary byte stream is handed to the engine the way the command
// loop gets standard input, cut into lines by the engine's own reader and replayed through
// the pending queue, and every line goes to the dispatcher. Searches and perft are kept
// shallow so that an input runs in milliseconds; commands that would exit, block or run
// for minutes are left out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "nnue/nnue.h"
#include "platform/platform.h"
#include "position/position.h"
#include "search/new_game.h"
#include "tablebase/tablebase.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace {

constexpr int FUZZ_HASH_MAX_MIB = 4;
// Enough helpers to run the shared table and the stop from many threads; more would only
// slow the inputs down.
constexpr int FUZZ_THREADS_MAX = 3;
constexpr int FUZZ_GO_DEPTH_MAX = 3;
constexpr int FUZZ_PERFT_DEPTH_MAX = 2;
// Tablebase initialisation tries a few hundred file names per directory; more
// directories than this only make an input slow.
constexpr int FUZZ_SYZYGY_DIRS_MAX = 4;
constexpr off_t FUZZ_BOOK_BYTES_MAX = 16 << 20;

Position fuzz_pos;  // large record: not on the stack
char line[LONG_LINE_SIZE];

bool starts_with(const char* s, const char* word) { return std::strncmp(s, word, std::strlen(word)) == 0; }

// A book or a network file is read whole, so only modest regular files may be named: a
// device or a pipe could block or never end, and a huge file would only measure the disk.
bool readable_book(const char* path) {
  if (starts_with(path, "/proc") || starts_with(path, "/sys") || starts_with(path, "/dev")) return false;
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= FUZZ_BOOK_BYTES_MAX;
}

// Rewrites the line in place into a bounded form of the same command; false when the
// line must not run at all.
bool make_bounded(char* text) {
  if (std::strcmp(text, "perfttest") == 0 || starts_with(text, "bench")) return false;

  if (starts_with(text, "go")) {
    // The parser still sees the original words; the search becomes a shallow one that
    // keeps the words which change its course: ponder (which the ended input ends at
    // once), mate and the searchmoves that were legal.
    const SearchLimits limits = parse_go(text, fuzz_pos);
    const char* d = std::strstr(text, "depth");
    int depth = d ? parse_int(d + 5) : static_cast<int>(std::strlen(text));
    depth = depth < 1 ? 1 : (depth - 1) % FUZZ_GO_DEPTH_MAX + 1;
    static char bounded[LONG_LINE_SIZE];
    int n = std::snprintf(bounded, sizeof bounded, "go depth %d%s", depth, limits.ponder ? " ponder" : "");
    if (limits.mate > 0) n += std::snprintf(bounded + n, sizeof bounded - n, " mate %d", limits.mate);
    if (limits.searchmove_count > 0) n += std::snprintf(bounded + n, sizeof bounded - n, " searchmoves");
    for (int i = 0; i < limits.searchmove_count; ++i)
      n += std::snprintf(bounded + n, sizeof bounded - n, " %s", move_to_uci(limits.searchmoves[i]));
    std::memcpy(text, bounded, static_cast<size_t>(n) + 1);
    return true;
  }

  if (starts_with(text, "perft")) {
    if (parse_int(text + 5) > FUZZ_PERFT_DEPTH_MAX) std::snprintf(text, LONG_LINE_SIZE, "perft %d", FUZZ_PERFT_DEPTH_MAX);
    return true;
  }

  if (starts_with(text, "setoption")) {
    // The option as the handler itself finds it, whatever the case of its name.
    const SetoptionFields parts = split_setoption(text);
    const EngineOption* option = parts.name ? find_option(parts.name, parts.name_length) : nullptr;
    if (!option || !parts.value) return true;
    const char* value = parts.value;
    if (std::strcmp(option->name, "Hash") == 0) {
      if (parse_int(value) > FUZZ_HASH_MAX_MIB) {
        std::snprintf(text, LONG_LINE_SIZE, "setoption name Hash value %d", FUZZ_HASH_MAX_MIB);
      }
    } else if (std::strcmp(option->name, "Threads") == 0) {
      if (parse_int(value) > FUZZ_THREADS_MAX) {
        std::snprintf(text, LONG_LINE_SIZE, "setoption name Threads value %d", FUZZ_THREADS_MAX);
      }
    } else if (std::strcmp(option->name, "BookFile") == 0) {
      if (!readable_book(value)) std::snprintf(text, LONG_LINE_SIZE, "setoption name BookFile value no-such-book.bin");
    } else if (std::strcmp(option->name, "EvalFile") == 0) {
      if (!readable_book(value) && std::strncmp(value, "<embedded>", 10) != 0)
        std::snprintf(text, LONG_LINE_SIZE, "setoption name EvalFile value no-such-network.nnue");
    } else if (std::strcmp(option->name, "SyzygyPath") == 0) {
      int dirs = 1;
      for (char* c = text + (value - text); *c != '\0'; ++c) {
        if (*c == ':' && ++dirs > FUZZ_SYZYGY_DIRS_MAX) {
          *c = '\0';
          break;
        }
      }
    }
  }
  return true;
}

// Every input starts from the same engine: start position, empty tables, options at the
// values the fuzzer runs with, nothing queued.
void reset_engine() {
  input_reset();
  input_search_answered();
  while (pending_pop(line)) {
  }
  handle_command("setoption name Hash value 1", fuzz_pos);
  handle_command("setoption name MultiPV value 1", fuzz_pos);
  handle_command("setoption name Threads value 1", fuzz_pos);
  handle_command("setoption name Style value PeSTO", fuzz_pos);
  if (std::strcmp(nnue_source, "<embedded>") != 0) nnue_load_embedded();
  handle_command("setoption name UCI_Chess960 value false", fuzz_pos);
  handle_command("setoption name UCI_LimitStrength value false", fuzz_pos);
  handle_command("setoption name UCI_Elo value 1500", fuzz_pos);
  handle_command("seed 0", fuzz_pos);  // a level's choices replay with the input
  book_load("");  // no file of that name: drops any book
  handle_command("setoption name OwnBook value false", fuzz_pos);
  // An empty path would leave the library's old table count behind (it returns before
  // resetting it) over freed tables; a directory without tables resets it to 0.
  if (tb_piece_limit != 0) handle_command("setoption name SyzygyPath value no-such-syzygy-dir", fuzz_pos);
  new_game(fuzz_pos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The poller inside the search must never see the terminal or libFuzzer's own input.
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    dup2(null_fd, 0);
    close(null_fd);
  }
  engine_startup();
  // Output goes to /dev/null while fuzzing; one write per line would only slow the runs.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  // The default 64 MiB table would make every reset cost more than the input itself.
  handle_command("setoption name Hash value 1", fuzz_pos);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_engine();
  // The bytes become the engine's buffered standard input, already at its end: the loop
  // below and the poller inside a search take lines from it exactly as from a pipe.
  if (size > static_cast<size_t>(INPUT_BUFFER_SIZE)) size = INPUT_BUFFER_SIZE;
  std::memcpy(input_buffer.bytes, data, size);
  input_buffer.begin = 0;
  input_buffer.end = static_cast<int32_t>(size);
  input_buffer.at_end = true;

  for (;;) {
    if (!pending_pop(line) && take_line(line, LOOP_LINE_SIZE) < 0) break;
    if (std::strcmp(line, "quit") == 0) break;
    if (make_bounded(line)) handle_command(line, fuzz_pos);
  }
  return 0;
}
