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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
// A flood of searches or file loads costs milliseconds each under the fuzzer's
// instrumentation (a search ages every history table, a load reads a whole network or
// tries hundreds of table names): thousands of them in one input run past its time limit
// and only measure the same path again. Past this many in one input, they are dropped.
constexpr int FUZZ_COSTLY_COMMANDS_MAX = 200;
int costly_commands = 0;

Position fuzz_pos;  // large record: not on the stack
char line[LINE_SIZE];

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
    if (++costly_commands > FUZZ_COSTLY_COMMANDS_MAX) return false;
    // The parser still sees the original words; the search becomes a shallow one that
    // keeps the words which change its course: ponder (which the ended input ends at
    // once), mate and the searchmoves that were legal.
    const SearchLimits limits = parse_go(text, fuzz_pos);
    const char* d = std::strstr(text, "depth");
    int depth = d ? parse_int(d + 5) : static_cast<int>(std::strlen(text));
    depth = depth < 1 ? 1 : (depth - 1) % FUZZ_GO_DEPTH_MAX + 1;
    static char bounded[LINE_SIZE];
    int n = std::snprintf(bounded, sizeof bounded, "go depth %d%s", depth, limits.ponder ? " ponder" : "");
    if (limits.mate > 0) n += std::snprintf(bounded + n, sizeof bounded - n, " mate %d", limits.mate);
    if (limits.searchmove_count > 0) n += std::snprintf(bounded + n, sizeof bounded - n, " searchmoves");
    for (int i = 0; i < limits.searchmove_count; ++i)
      n += std::snprintf(bounded + n, sizeof bounded - n, " %s", move_to_uci(limits.searchmoves[i]));
    std::memcpy(text, bounded, static_cast<size_t>(n) + 1);
    return true;
  }

  if (starts_with(text, "perft")) {
    if (parse_int(text + 5) > FUZZ_PERFT_DEPTH_MAX) std::snprintf(text, LINE_SIZE, "perft %d", FUZZ_PERFT_DEPTH_MAX);
    return true;
  }

  if (starts_with(text, "setoption")) {
    // The option as the handler itself finds it, whatever the case of its name.
    const SetoptionFields parts = split_setoption(text);
    const EngineOption* option = parts.name ? find_option(parts.name, parts.name_length) : nullptr;
    if (!option || !parts.value) return true;
    const char* value = parts.value;
    const bool loads = std::strcmp(option->name, "EvalFile") == 0 || std::strcmp(option->name, "SyzygyPath") == 0 ||
                       std::strcmp(option->name, "BookFile") == 0;
    if (loads && ++costly_commands > FUZZ_COSTLY_COMMANDS_MAX) return false;
    if (std::strcmp(option->name, "Hash") == 0) {
      if (parse_int(value) > FUZZ_HASH_MAX_MIB) {
        std::snprintf(text, LINE_SIZE, "setoption name Hash value %d", FUZZ_HASH_MAX_MIB);
      }
    } else if (std::strcmp(option->name, "Threads") == 0) {
      if (parse_int(value) > FUZZ_THREADS_MAX) {
        std::snprintf(text, LINE_SIZE, "setoption name Threads value %d", FUZZ_THREADS_MAX);
      }
    } else if (std::strcmp(option->name, "BookFile") == 0) {
      if (!readable_book(value)) std::snprintf(text, LINE_SIZE, "setoption name BookFile value no-such-book.bin");
    } else if (std::strcmp(option->name, "EvalFile") == 0) {
      if (!readable_book(value) && std::strncmp(value, "<embedded>", 10) != 0)
        std::snprintf(text, LINE_SIZE, "setoption name EvalFile value no-such-network.nnue");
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

// ---- What a fuzzer's short inputs cannot be: lines of many KiB, floods, damaged tables.
// Lines of the harness, which never reach the engine:
//   #long N      the next line, its text repeated to N bytes (past the longest line too)
//   #repeat N    the next line N times (a flood behind a search's full queue)
//   #damage ...  the bytes after the word damage a copy of a few small tables, which then
//                become the SyzygyPath, and positions of their material are searched
constexpr size_t FUZZ_REPEAT_MAX = 400000;
constexpr const char* FUZZ_TABLES[] = {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KQvKR.rtbw", "KQvKR.rtbz"};
constexpr const char* FUZZ_TABLE_FENS[] = {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1",
                                           "8/8/3k4/8/8/1r6/1Q6/4K3 w - - 0 1"};

std::string damaged_dir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path d =
        std::filesystem::temp_directory_path(ec) / ("quorvik-fuzz-tables-" + std::to_string(getpid()));
    std::filesystem::create_directories(d, ec);
    return d.string();
  }();
  return dir;
}

// Copies the tables afresh and changes bytes of them as the directive's bytes say: each
// group of four names a table, a place in it and the byte to put there.
void damage_tables(const uint8_t* how, size_t len) {
  std::vector<std::vector<char>> files;
  for (const char* name : FUZZ_TABLES) {
    std::ifstream in(std::string(QUORVIK_SHARED_DIR) + "/syzygy/" + name, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (size_t i = 0; i + 4 <= len; i += 4) {
    std::vector<char>& f = files[how[i] % files.size()];
    if (f.size() <= 4) continue;
    // The first bytes are the magic number and the header, where damage matters most.
    const size_t at = how[i + 1] & 1 ? 4 + (how[i + 2] % 64) : (size_t(how[i + 1]) << 8 | how[i + 2]) * 257 % f.size();
    f[at] = static_cast<char>(how[i + 3]);
  }
  for (size_t k = 0; k < files.size(); ++k)
    std::ofstream(damaged_dir() + "/" + FUZZ_TABLES[k], std::ios::binary | std::ios::trunc)
        .write(files[k].data(), static_cast<std::streamsize>(files[k].size()));
}

// Appends text to out (room for cap bytes in all); false once it is full.
bool append(char* out, size_t& n, size_t cap, const char* text, size_t len) {
  const size_t take = len < cap - n ? len : cap - n;
  std::memcpy(out + n, text, take);
  n += take;
  return take == len;
}

size_t expand_input(const uint8_t* data, size_t size, char* out, size_t cap) {
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  size_t n = 0;
  size_t repeat = 1, widen = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl + 1 : end;
    const size_t len = static_cast<size_t>(stop - p);
    const std::string head(p, len < 16 ? len : 16);
    if (head.rfind("#repeat ", 0) == 0 || head.rfind("#long ", 0) == 0) {
      const int64_t v = parse_int64(std::string(p, len).c_str() + (head[1] == 'r' ? 8 : 6));
      const size_t limit = head[1] == 'r' ? FUZZ_REPEAT_MAX : cap;
      const size_t count = v < 1 ? 1 : (static_cast<size_t>(v) > limit ? limit : static_cast<size_t>(v));
      (head[1] == 'r' ? repeat : widen) = count;
    } else if (head.rfind("#damage", 0) == 0) {
      damage_tables(reinterpret_cast<const uint8_t*>(p) + 7, len - 7);
      std::string lines = "setoption name SyzygyPath value " + damaged_dir() + "\n";
      for (const char* fen : FUZZ_TABLE_FENS) lines += std::string("position fen ") + fen + "\ngo depth 2\n";
      if (!append(out, n, cap, lines.data(), lines.size())) return n;
    } else {
      // The line's text without its end, widened, then its end, as often as asked.
      const size_t text = nl ? len - 1 : len;
      for (size_t r = 0; r < repeat; ++r) {
        size_t written = 0;
        do {
          if (!append(out, n, cap, p, text)) return n;
          written += text;
        } while (text > 0 && written < widen);
        if (!append(out, n, cap, "\n", 1)) return n;
      }
      repeat = 1;
      widen = 0;
    }
    p = stop;
  }
  return n;
}

// Every input starts from the same engine: start position, empty tables, options at the
// values the fuzzer runs with, nothing queued.
void reset_engine() {
  costly_commands = 0;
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
  // below and the poller inside a search take lines from it exactly as from a pipe. The
  // harness's own lines first turn into long lines, floods and damaged tables.
  const size_t n = expand_input(data, size, input_buffer.bytes, INPUT_BUFFER_SIZE);
  input_buffer.begin = 0;
  input_buffer.end = static_cast<int32_t>(n);
  input_buffer.at_end = true;

  for (;;) {
    if (!pending_pop(line) && take_line(line) < 0) break;
    if (std::strcmp(line, "quit") == 0) break;
    if (make_bounded(line)) handle_command(line, fuzz_pos);
  }
  return 0;
}
