// The training-data generator: self-play games of the engine at a node budget per move,
// from openings of random legal plies (selfplay.h), on every core (unit_job.h), written as
// TrainingRecords (training_data.h). Three modes:
//
//   quorvik_datagen --out FILE --games N [SETTINGS] [--workers W]
//       N games into one file.
//   quorvik_datagen --dir DIR [--shards K --games-per-shard N] [SETTINGS] [--workers W]
//                   [--manifest FILE]
//       A data set in shards of N games, kept in DIR (outside the repository) with a
//       manifest of its settings, of the search that plays the games (the build's bench
//       node count) and of every finished shard's size and checksum. Run again, it
//       resumes where it stopped: finished shards are checked, the games a stopped shard
//       had finished are kept, and a shard whose file is lost is made again and must
//       match its recorded checksum. --manifest starts DIR from a manifest kept
//       elsewhere (a lost folder, or a shipped network's data), so that the same data
//       comes back byte for byte. A larger --shards extends the set.
//   quorvik_datagen --rescore IN... --out FILE [SETTINGS] [--workers W]
//       The positions of existing data searched again (with a newer network, say): the
//       result stays, the score is the new search's, and the filters apply anew.
//
// SETTINGS: [--seed S] [--nodes K | --soft-nodes K] [--verify-nodes V] [--style NAME]
//           [--evalfile FILE] [--syzygy DIR]
//
// Shard i of a folder holds games 0 .. N-1 of seed S + i, so that a shard is the file that
// --out --games N --seed S+i writes. Other seeds give other games, so runs with different
// seeds concatenate into one larger data set.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_manifest.h"
#include "eval/pst.h"
#include "nnue/network.h"
#include "platform/platform.h"
#include "search/tt.h"
#include "selfplay.h"
#include "tablebase/tablebase.h"
#include "tools/bench.h"
#include "training_data.h"
#include "uci/uci.h"
#include "unit_job.h"

namespace {

constexpr int WORKER_HASH_MIB = 16;

struct StyleName {
  const char* name;
  int style;
};
constexpr StyleName STYLES[] = {{"PeSTO", STYLE_PESTO}, {"Linear", STYLE_LINEAR}, {"NNUE", STYLE_NNUE}};

struct Settings {
  DataSettings data;
  std::string out, dir, manifest_from, syzygy, evalfile;
  std::vector<std::string> rescore;
  int games = 0, shards = 0, games_per_shard = 0, workers = 1;
  // Which of the data settings the command line gave, to compare with a manifest.
  bool given_seed = false, given_nodes = false, given_soft = false, given_verify = false, given_style = false,
       given_games_per_shard = false;
};

// ---- Command line -----------------------------------------------------------

int usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: quorvik_datagen --out FILE --games N [SETTINGS] [--workers W]\n"
               "       quorvik_datagen --dir DIR [--shards K --games-per-shard N] [--manifest FILE] [SETTINGS] [--workers W]\n"
               "       quorvik_datagen --rescore IN... --out FILE [SETTINGS] [--workers W]\n"
               "SETTINGS: [--seed S] [--nodes K | --soft-nodes K] [--verify-nodes V] [--style PeSTO|Linear|NNUE]\n"
               "          [--evalfile FILE] [--syzygy DIR]\n");
  return to == stderr ? 2 : 0;
}

int bad_value(const char* option, const char* value, const char* why) {
  std::fprintf(stderr, "datagen: %s %s: %s\n", option, value, why);
  return 2;
}

// The style's name as the engine writes it, or null.
const StyleName* find_style(const char* name) {
  for (const StyleName& s : STYLES)
    if (strcasecmp(s.name, name) == 0) return &s;
  return nullptr;
}

// Fills s from the arguments; returns -1 when they are good, else the exit status.
int parse_arguments(int argc, char** argv, Settings& s) {
  struct Number {
    const char* name;
    long long lo, hi;
    void* field;
    bool wide;
    bool* given;
  };
  const Number numbers[] = {
      {"--games", 1, 1 << 30, &s.games, false, nullptr},
      {"--shards", 1, 100000, &s.shards, false, nullptr},
      {"--games-per-shard", 1, 1 << 30, &s.games_per_shard, false, &s.given_games_per_shard},
      {"--workers", 1, 4096, &s.workers, false, nullptr},
      {"--nodes", 1, 1 << 28, &s.data.nodes, false, &s.given_nodes},
      {"--soft-nodes", 1, 1 << 24, &s.data.soft_nodes, false, &s.given_soft},
      {"--verify-nodes", 0, 1 << 28, &s.data.verify_nodes, false, &s.given_verify},
      {"--seed", 0, INT64_MAX, &s.data.seed, true, &s.given_seed},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return usage(stdout);
    if (a == "--rescore") {
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) s.rescore.push_back(argv[++i]);
      if (s.rescore.empty()) return bad_value("--rescore", "", "names no data file");
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "datagen: %s needs a value\n", a.c_str());
      return usage();
    }
    const char* v = argv[++i];
    bool matched = false;
    for (const Number& n : numbers) {
      if (a != n.name) continue;
      long long x;
      if (!parse_number(v, n.lo, n.hi, x)) {
        char why[80];
        std::snprintf(why, sizeof why, "not a whole number from %lld to %lld", n.lo, n.hi);
        return bad_value(n.name, v, why);
      }
      if (n.wide)
        *static_cast<uint64_t*>(n.field) = static_cast<uint64_t>(x);
      else
        *static_cast<int*>(n.field) = static_cast<int>(x);
      if (n.given) *n.given = true;
      matched = true;
    }
    if (matched) continue;
    if (a == "--out")
      s.out = v;
    else if (a == "--dir")
      s.dir = v;
    else if (a == "--manifest")
      s.manifest_from = v;
    else if (a == "--syzygy")
      s.syzygy = v;
    else if (a == "--evalfile")
      s.evalfile = v;
    else if (a == "--style") {
      const StyleName* st = find_style(v);
      if (!st) return bad_value("--style", v, "not one of PeSTO, Linear, NNUE");
      s.data.style = st->name;
      s.given_style = true;
    } else {
      std::fprintf(stderr, "datagen: unknown option %s\n", a.c_str());
      return usage();
    }
  }
  const int modes = !s.rescore.empty() + !s.dir.empty() + (s.rescore.empty() && s.dir.empty() && !s.out.empty());
  if (modes != 1 || (!s.rescore.empty() && s.out.empty()) || (!s.dir.empty() && !s.out.empty())) {
    std::fprintf(stderr, "datagen: give one of --out with --games, --dir, or --rescore with --out\n");
    return usage();
  }
  if (s.rescore.empty() && s.dir.empty() && s.games == 0) {
    std::fprintf(stderr, "datagen: --out needs --games\n");
    return usage();
  }
  if (s.given_nodes && s.given_soft) {
    std::fprintf(stderr, "datagen: --nodes and --soft-nodes are two budgets; give one\n");
    return 2;
  }
  if (s.given_soft) s.data.nodes = 0;
  return -1;
}

// The network in use as its file's checksum says, which names it whatever file it came from.
uint32_t network_checksum() {
  static uint8_t file[NNUE_FILE_BYTES];
  nnue_serialise(nnue_network, file);
  return uint32_t(file[36]) | uint32_t(file[37]) << 8 | uint32_t(file[38]) << 16 | uint32_t(file[39]) << 24;
}

// Turns the style and the network on, and the tables; in the parent, so that every worker
// starts alike and a bad value stops the run before any game. Returns -1, or the status.
int apply_settings(Settings& s) {
  const StyleName* st = find_style(s.data.style.c_str());
  eval_style = st->style;
  init_eval_tables();
  if (!s.evalfile.empty()) {
    if (const char* why = nnue_load_file(s.evalfile.c_str())) {
      std::string text = "the file ";
      return bad_value("--evalfile", s.evalfile.c_str(), (text + why).c_str());
    }
  }
  if (!s.syzygy.empty()) {
    tb_configure(s.syzygy.c_str());
    if (!tb_piece_limit) return bad_value("--syzygy", s.syzygy.c_str(), "holds no tables");
  }
  s.data.network = st->style == STYLE_NNUE ? network_checksum() : 0;
  s.data.tb_pieces = tb_piece_limit;
  return -1;
}

// The manifest's data settings must be the run's: a resumed run or a rebuilt folder with
// other settings would make other data under the same checksums.
int check_against(const Settings& s, const Manifest& m) {
  const DataSettings& a = s.data;
  const DataSettings& b = m.data;
  struct Clash {
    bool bad;
    const char* what;
  };
  const Clash clashes[] = {
      {s.given_seed && a.seed != b.seed, "--seed"},
      {s.given_games_per_shard && s.games_per_shard != m.games_per_shard, "--games-per-shard"},
      {(s.given_nodes || s.given_soft) && (a.nodes != b.nodes || a.soft_nodes != b.soft_nodes), "the node budget"},
      {s.given_verify && a.verify_nodes != b.verify_nodes, "--verify-nodes"},
      {s.given_style && a.style != b.style, "--style"},
  };
  for (const Clash& c : clashes)
    if (c.bad) {
      std::fprintf(stderr, "datagen: %s differs from the manifest's; its data would not be the manifest's\n", c.what);
      return 2;
    }
  if (a.network != b.network) {
    std::fprintf(stderr, "datagen: the network in use (checksum %08x) is not the manifest's (%08x): give its --evalfile\n",
                 a.network, b.network);
    return 2;
  }
  if (a.tb_pieces != b.tb_pieces) {
    std::fprintf(stderr, "datagen: the tables hold up to %d men, the manifest's held %d: give their --syzygy\n",
                 a.tb_pieces, b.tb_pieces);
    return 2;
  }
  if (b.bench && a.bench != b.bench) {
    std::fprintf(stderr,
                 "datagen: this build's search has the signature bench %" PRIu64 ", the manifest's games were made by "
                 "bench %" PRIu64 ": its games would differ from the manifest's; use the build that made them\n",
                 a.bench, b.bench);
    return 2;
  }
  return -1;
}

// The manifest a run reads its settings from: the one --manifest names, else the folder's.
std::string manifest_source(const Settings& s) {
  return !s.manifest_from.empty() ? s.manifest_from : s.dir + "/manifest.txt";
}

// The settings of a data folder: its manifest's (or the one --manifest names), which the
// command line may only repeat, or the command line's for a new folder. Returns -1, or
// the exit status.
int resolve_folder(Settings& s, Manifest& m, bool& from_manifest) {
  const std::string source = manifest_source(s);
  from_manifest = is_regular_file(source.c_str());
  if (!from_manifest) {
    if (!s.manifest_from.empty()) {
      std::fprintf(stderr, "datagen: no manifest %s\n", s.manifest_from.c_str());
      return 2;
    }
    if (s.shards <= 0 || s.games_per_shard <= 0) {
      std::fprintf(stderr, "datagen: a new data folder needs --shards and --games-per-shard\n");
      return 2;
    }
    return -1;
  }
  if (const char* why = read_manifest(source, m)) {
    std::fprintf(stderr, "datagen: the manifest %s %s\n", source.c_str(), why);
    return 2;
  }
  if (!find_style(m.data.style.c_str())) {
    std::fprintf(stderr, "datagen: the manifest %s names no style this engine has\n", source.c_str());
    return 2;
  }
  const DataSettings wanted = s.data;
  s.data = m.data;
  if (s.given_seed) s.data.seed = wanted.seed;
  if (s.given_nodes || s.given_soft) {
    s.data.nodes = wanted.nodes;
    s.data.soft_nodes = wanted.soft_nodes;
  }
  if (s.given_verify) s.data.verify_nodes = wanted.verify_nodes;
  if (s.given_style) s.data.style = wanted.style;
  return -1;
}

int run_sharded(Settings& s) {
  Manifest m;
  bool from_manifest = false;
  if (const int status = resolve_folder(s, m, from_manifest); status >= 0) return status;
  // The signature as `quorvik bench` gives it: at the engine's defaults, so before the
  // generator's own table size, style, network and tables. Every game clears what the
  // benchmark leaves and the table is allocated anew, so the games stay as they were.
  s.data.bench = bench_nodes(DEFAULT_BENCH_DEPTH);
  tt_resize(WORKER_HASH_MIB);
  if (const int status = apply_settings(s); status >= 0) return status;
  if (from_manifest) {
    if (const int status = check_against(s, m); status >= 0) return status;
    if (!m.data.bench) {
      // An older folder can still be finished; from now on its manifest keeps the search
      // that resumes it, so that a third build cannot mix in yet other games unnoticed.
      std::fprintf(stderr,
                   "datagen: the manifest %s names no search (it was written before the bench line); this build's "
                   "search is bench %" PRIu64 ": shards already made may come from another search, and a shard "
                   "made again must still match its checksum. The manifest records bench %" PRIu64 " from now on\n",
                   manifest_source(s).c_str(), s.data.bench, s.data.bench);
      m.data.bench = s.data.bench;
    }
    s.games_per_shard = m.games_per_shard;
    s.shards = std::max({s.shards, m.planned, static_cast<int>(m.shards.size())});
  } else {
    m.data = s.data;
    m.games_per_shard = s.games_per_shard;
  }
  if (mkdir(s.dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "datagen: cannot make %s\n", s.dir.c_str());
    return 1;
  }
  const std::string manifest_path = s.dir + "/manifest.txt";
  m.planned = s.shards;
  m.shards.resize(static_cast<size_t>(s.shards));
  if (!write_manifest(s.dir, m)) {
    std::fprintf(stderr, "datagen: cannot write %s\n", manifest_path.c_str());
    return 1;
  }

  std::fprintf(stderr,
               "datagen: %s: %d shards of %d games, seed %" PRIu64 ", Style %s, %s %d nodes a move%s, "
               "search bench %" PRIu64 "\n",
               s.dir.c_str(), s.shards, s.games_per_shard, s.data.seed, s.data.style.c_str(),
               s.data.soft_nodes ? "soft" : "hard", s.data.soft_nodes ? s.data.soft_nodes : s.data.nodes,
               s.data.verify_nodes ? ", openings verified" : "", s.data.bench);
  const uint64_t start = now_ms();
  long long total = 0;
  const uint64_t run_total = uint64_t(s.shards) * uint64_t(s.games_per_shard);
  for (int i = 0; i < s.shards; ++i) {
    ShardEntry& e = m.shards[static_cast<size_t>(i)];
    const std::string path = shard_file(s.dir, i);
    if (e.positions >= 0 && is_regular_file(path.c_str())) {
      long long records;
      uint32_t sum;
      if (file_checksum(path, records, sum) && records == e.positions && sum == e.checksum) {
        total += records;
        continue;
      }
      std::fprintf(stderr, "datagen: %s does not match the manifest; it is made again\n", path.c_str());
      std::remove(path.c_str());
    }
    const Job job = {path, static_cast<uint32_t>(s.games_per_shard), "games",
                     uint64_t(i) * uint64_t(s.games_per_shard), run_total};
    DataSettings d = s.data;
    d.seed += static_cast<uint64_t>(i);
    const long long n = run_job(job, s.workers, [&](uint32_t g, std::vector<TrainingRecord>& out) { play_game(d, g, out); });
    if (n < 0) return 1;
    long long records;
    uint32_t sum;
    if (!file_checksum(path, records, sum)) {
      std::fprintf(stderr, "datagen: cannot read back %s\n", path.c_str());
      return 1;
    }
    if (e.positions >= 0 && (records != e.positions || sum != e.checksum)) {
      std::fprintf(stderr,
                   "datagen: %s made again holds %lld positions, checksum %08x; the manifest says %lld, %08x: this "
                   "build does not make that data\n",
                   path.c_str(), records, sum, e.positions, e.checksum);
      return 1;
    }
    e.positions = records;
    e.checksum = sum;
    if (!write_manifest(s.dir, m)) {
      std::fprintf(stderr, "datagen: cannot write %s\n", manifest_path.c_str());
      return 1;
    }
    total += records;
    std::fprintf(stderr, "datagen: shard %d/%d done: %lld positions, checksum %08x\n", i + 1, s.shards, records, sum);
  }
  std::fprintf(stderr, "datagen: %s holds %lld positions in %d shards; this run took %s\n", s.dir.c_str(), total,
               s.shards, clock_text(static_cast<double>(now_ms() - start) / 1000.0).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (const int status = parse_arguments(argc, argv, s); status >= 0) return status;
  engine_startup();
  if (!s.dir.empty()) return run_sharded(s);
  tt_resize(WORKER_HASH_MIB);
  if (const int status = apply_settings(s); status >= 0) return status;

  const uint64_t start = now_ms();
  long long total;
  if (!s.rescore.empty()) {
    std::vector<TrainingRecord> in;
    for (const std::string& path : s.rescore)
      if (!read_records(path, in)) {
        std::fprintf(stderr, "datagen: cannot read %s\n", path.c_str());
        return 1;
      }
    const uint32_t blocks = static_cast<uint32_t>((in.size() + RESCORE_BLOCK - 1) / RESCORE_BLOCK);
    const Job job = {s.out, blocks, "blocks", 0, blocks};
    total = run_job(job, s.workers, [&](uint32_t b, std::vector<TrainingRecord>& out) { rescore_block(s.data, in, b, out); });
    if (total < 0) return 1;
    std::fprintf(stderr, "datagen: re-scored %zu positions into %lld (the others fail the filters now) in %s, written to %s\n",
                 in.size(), total, clock_text(static_cast<double>(now_ms() - start) / 1000.0).c_str(), s.out.c_str());
    return 0;
  }
  const Job job = {s.out, static_cast<uint32_t>(s.games), "games", 0, static_cast<uint64_t>(s.games)};
  total = run_job(job, s.workers, [&](uint32_t g, std::vector<TrainingRecord>& out) { play_game(s.data, g, out); });
  if (total < 0) return 1;
  std::fprintf(stderr, "datagen: wrote %lld positions of %d games to %s in %s\n", total, s.games, s.out.c_str(),
               clock_text(static_cast<double>(now_ms() - start) / 1000.0).c_str());
  return 0;
}
