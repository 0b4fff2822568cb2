// The training-data generator: self-play games of the engine at a node budget per move,
// from openings of random legal plies, on every core, written as TrainingRecords
// (training/training_data.h). Three modes:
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
// Game g of a seed is played from its own random numbers and from cleared tables, so it is
// the same game whichever worker plays it and however many workers there are: a seed and
// a game number fix the game exactly. Shard i of a folder holds games 0 .. N-1 of seed
// S + i, so that a shard is the file that --out --games N --seed S+i writes. Other seeds
// give other games, so runs with different seeds concatenate into one larger data set.
//
// The search keeps its state in module-level tables, so each worker is a process of its
// own (fork), writing its finished games to a part file that the parent merges.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/pst.h"
#include "movegen/movegen.h"
#include "nnue/network.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "ordering/history.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "tools/bench.h"
#include "training_data.h"
#include "uci/uci.h"

namespace {

// Why each number is what it is:
// - OPENING_PLIES: eight or nine random plies give millions of different openings (and
//   both sides to move first) while leaving most of them playable.
// - OPENING_MAX_SCORE: an opening the search already sees as lost teaches little and ends
//   in a few moves; it is drawn again. The verification search (--verify-nodes) looks
//   again, deeper, at an opening the first search let through.
// - WIN_SCORE over WIN_PLIES: both sides agree for two moves each that the game is won;
//   the rest of such a game costs time and says nothing new.
// - DRAW_SCORE over DRAW_PLIES from DRAW_MIN_PLY: a dead level middle game or ending.
// - RECORD_MAX_SCORE: beyond it the win probability is saturated and the score says little
//   about the position.
// - MAX_GAME_PLIES: stays far inside the position's history of MAX_HISTORY plies.
// - SOFT_NODES_CAP: a soft budget finishes the depth during which it ran out; a depth
//   rarely costs more than three times the one before, so eight times the budget bounds
//   the rare explosion without cutting ordinary depths short.
// - RESCORE_BLOCK: re-scored positions are searched in blocks from cleared tables, so
//   that a block's scores do not depend on which worker took it.
constexpr int OPENING_PLIES = 8;
constexpr int OPENING_MAX_SCORE = 400;
constexpr int WIN_SCORE = 1000;
constexpr int WIN_PLIES = 4;
constexpr int DRAW_SCORE = 10;
constexpr int DRAW_PLIES = 12;
constexpr int DRAW_MIN_PLY = 80;
constexpr int RECORD_MAX_SCORE = 3000;
constexpr int MAX_GAME_PLIES = 400;
constexpr int WORKER_HASH_MIB = 16;
constexpr int DEFAULT_NODES = 5000;
constexpr int SOFT_NODES_CAP = 8;
constexpr uint32_t RESCORE_BLOCK = 4096;
constexpr const char* MANIFEST_MAGIC = "quorvik-data 1";

struct StyleName {
  const char* name;
  int style;
};
constexpr StyleName STYLES[] = {{"PeSTO", STYLE_PESTO}, {"Linear", STYLE_LINEAR}, {"NNUE", STYLE_NNUE}};

// What fixes the data: written to the manifest, and checked against it on a resume.
struct DataSettings {
  uint64_t seed = 1;
  int nodes = DEFAULT_NODES;  // hard budget a move, when soft_nodes is 0
  int soft_nodes = 0;
  int verify_nodes = 0;
  std::string style = "PeSTO";
  // The network's parameter checksum, which fixes the data of Style NNUE; 0 otherwise.
  uint32_t network = 0;
  // The tables' piece limit at the time: a game ends at the first position they hold.
  int tb_pieces = 0;
  // The search that plays the games, named by the build's bench node count (which moves
  // with every change to the search, the evaluation or move generation); 0 when a
  // manifest written before it was recorded names none.
  uint64_t bench = 0;
};

struct Settings {
  DataSettings data;
  std::string out, dir, manifest_from, syzygy, evalfile;
  std::vector<std::string> rescore;
  int games = 0, shards = 0, games_per_shard = 0, workers = 1;
  // Which of the data settings the command line gave, to compare with a manifest.
  bool given_seed = false, given_nodes = false, given_soft = false, given_verify = false, given_style = false,
       given_games_per_shard = false;
};

// What a worker tells the parent after each unit; one small write is atomic on a pipe.
struct UnitReport {
  uint32_t worker;
  uint32_t positions;
};

// The header of one unit (a game, or a block of re-scored positions) in a part file.
struct UnitBlock {
  uint32_t unit;
  uint32_t count;
};

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// One search of pos at the budget; the score is from the side to move. A soft budget
// deepens one depth at a time, the table kept, until a depth has passed it.
Move search(Position& pos, int nodes, int soft_nodes, int& score) {
  SearchLimits limits = {};
  limits.quiet = 1;
  static SharedSearch record;  // reads no input
  if (soft_nodes <= 0) {
    limits.nodes = nodes;
    run_search(record, pos, limits);
    score = main_thread().lines[0].score;
    return record.state.best_move;
  }
  uint64_t spent = 0;
  Move best = 0;
  for (int depth = 1; depth < MAX_PLY; ++depth) {
    limits.depth = depth;
    limits.nodes = static_cast<int64_t>(soft_nodes) * SOFT_NODES_CAP - static_cast<int64_t>(spent);
    run_search(record, pos, limits);
    spent += record.state.nodes;
    best = record.state.best_move;
    score = main_thread().lines[0].score;
    if (spent >= static_cast<uint64_t>(soft_nodes) || score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) break;
  }
  return best;
}

bool threefold(const Position& pos) {
  int seen = 0;
  const int h = pos.history_len;
  for (int i = h - 2; i >= h - pos.halfmove_clock && i >= 0; i -= 2)
    if (pos.history[i].key == pos.key && ++seen == 2) return true;
  return false;
}

// The result from White's side when the game is over in pos, else -1.
int game_over(Position& pos) {
  MoveList legal;
  generate_legal_moves(pos, legal);
  if (legal.count == 0) {
    if (!in_check(pos)) return RESULT_DRAW;
    return pos.side == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
  }
  if (pos.halfmove_clock >= 100 || threefold(pos) || insufficient_material(pos)) return RESULT_DRAW;
  return -1;
}

// The tables' verdict from White's side, -1 when they do not hold the position. A win
// that the fifty-move rule spoils is a draw, as in a real game.
int tablebase_result(const Position& pos) {
  if (!tb_piece_limit || pos.castling || popcount(pos.occupied) > tb_piece_limit) return -1;
  int wdl;
  if (!tb_probe_wdl(pos, &wdl)) return -1;
  if (wdl > -2 && wdl < 2) return RESULT_DRAW;
  const bool side_wins = wdl == 2;
  return side_wins == (pos.side == WHITE) ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
}

void clear_game_tables() {
  tt_clear();
  EvalState& eval = main_thread().eval;
  history_clear(main_thread().history);
  std::memset(eval.evals, 0, sizeof eval.evals);
  std::memset(eval.pawns, 0, sizeof eval.pawns);
}

bool undecided(int score) { return score >= -OPENING_MAX_SCORE && score <= OPENING_MAX_SCORE; }

// A playable opening: random legal plies from the start, drawn again while the result is
// over or already decided for one side, at the game's budget and then, when asked, at the
// verification search's.
void play_opening(Position& pos, uint64_t& rng, const DataSettings& d) {
  for (;;) {
    set_fen(pos, START_FEN);
    const int plies = OPENING_PLIES + static_cast<int>(splitmix(rng) & 1);
    bool ok = true;
    for (int i = 0; i < plies && ok; ++i) {
      MoveList legal;
      generate_legal_moves(pos, legal);
      if (legal.count == 0) {
        ok = false;
        break;
      }
      make_move(pos, legal.moves[splitmix(rng) % static_cast<uint64_t>(legal.count)]);
    }
    if (!ok || game_over(pos) >= 0) continue;
    clear_game_tables();
    int score;
    search(pos, d.nodes, d.soft_nodes, score);
    if (!undecided(score)) continue;
    if (d.verify_nodes > 0) {
      clear_game_tables();
      search(pos, d.verify_nodes, 0, score);
      if (!undecided(score)) continue;
    }
    return;
  }
}

// The record of pos when the data keeps it: a quiet best move, not in check, a score that
// still says something.
bool keep_position(Position& pos, Move best, int white_score, TrainingRecord& r) {
  const bool quiet = !is_capture(best) && !is_promotion(best);
  return quiet && !in_check(pos) && white_score > -RECORD_MAX_SCORE && white_score < RECORD_MAX_SCORE &&
         pack_record(pos, white_score, pos.history_len, r);
}

// Plays game g and appends its kept positions to out.
void play_game(const DataSettings& d, uint32_t g, std::vector<TrainingRecord>& out) {
  static Position pos;
  uint64_t rng = d.seed * 0xD1B54A32D192ED03ULL ^ (static_cast<uint64_t>(g) + 1) * 0x8CB92BA72F3D8DD7ULL;
  play_opening(pos, rng, d);
  clear_game_tables();

  const size_t first = out.size();
  int result = -1;
  int win_run = 0, draw_run = 0;
  for (int ply = 0; result < 0; ++ply) {
    result = game_over(pos);
    if (result < 0) result = tablebase_result(pos);
    if (result >= 0) break;
    if (ply >= MAX_GAME_PLIES) {
      result = RESULT_DRAW;
      break;
    }
    int score;
    const Move best = search(pos, d.nodes, d.soft_nodes, score);
    const int white_score = pos.side == WHITE ? score : -score;

    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) {
      result = white_score > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    TrainingRecord r;
    if (keep_position(pos, best, white_score, r)) out.push_back(r);

    // A win needs the same sign on consecutive plies, from both sides' searches.
    if (white_score >= WIN_SCORE)
      win_run = win_run > 0 ? win_run + 1 : 1;
    else if (white_score <= -WIN_SCORE)
      win_run = win_run < 0 ? win_run - 1 : -1;
    else
      win_run = 0;
    if (win_run >= WIN_PLIES || win_run <= -WIN_PLIES) {
      result = win_run > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    draw_run = (white_score >= -DRAW_SCORE && white_score <= DRAW_SCORE) ? draw_run + 1 : 0;
    if (pos.history_len >= DRAW_MIN_PLY && draw_run >= DRAW_PLIES) {
      result = RESULT_DRAW;
      break;
    }
    make_move(pos, best);
    // The game's history only grows; the search needs its reserve of entries above it.
    if (pos.history_len >= MAX_HISTORY - HISTORY_SEARCH_RESERVE) trim_history(pos, 256);
  }
  for (size_t i = first; i < out.size(); ++i) out[i].result = static_cast<uint8_t>(result);
}

// Block b of the positions to re-score, searched again from cleared tables; the positions
// the filters now refuse are dropped.
void rescore_block(const DataSettings& d, const std::vector<TrainingRecord>& in, uint32_t b,
                   std::vector<TrainingRecord>& out) {
  static Position pos;
  clear_game_tables();
  const size_t first = size_t(b) * RESCORE_BLOCK, last = std::min(in.size(), first + RESCORE_BLOCK);
  for (size_t i = first; i < last; ++i) {
    set_fen(pos, record_fen(in[i]).c_str());
    if (game_over(pos) >= 0) continue;
    int score;
    const Move best = search(pos, d.nodes, d.soft_nodes, score);
    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) continue;
    TrainingRecord r;
    if (!keep_position(pos, best, pos.side == WHITE ? score : -score, r)) continue;
    r.result = in[i].result;
    r.ply = in[i].ply;
    out.push_back(r);
  }
}

bool write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string clock_text(double seconds) {
  const long t = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

// ---- Making a file of units, resumably --------------------------------------

// A job: units [0, count) (games, or blocks of positions to re-score) whose records go, in
// unit order, into out. Unit u is the work of make(u, records); a part file
// out.part0, out.part1, ... holds the units one worker finished.
struct Job {
  std::string out;
  uint32_t count;
  const char* what;     // "games" or "blocks", for the progress lines
  // Units done before this job, and all units of the run, for the progress lines.
  uint64_t done_before;
  uint64_t run_total;
};

std::string part_name(const std::string& out, int k) { return out + ".part" + std::to_string(k); }

// Reads the finished units of every part of the job; a unit cut short by a stop is cut off
// its part, so that the part can be read again later. Returns false on a read error.
bool read_parts(const Job& job, std::map<uint32_t, std::vector<TrainingRecord>>& done, int& next_part) {
  next_part = 0;
  for (int k = 0; file_exists(part_name(job.out, k)); ++k) {
    next_part = k + 1;
    const std::string name = part_name(job.out, k);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    long good = 0;
    UnitBlock block;
    std::vector<TrainingRecord> records;
    while (std::fread(&block, sizeof block, 1, f) == 1) {
      records.resize(block.count);
      if (block.count && std::fread(records.data(), sizeof(TrainingRecord), block.count, f) != block.count) break;
      if (block.unit >= job.count) break;
      done[block.unit] = records;
      good = std::ftell(f);
    }
    std::fclose(f);
    if (truncate(name.c_str(), good) != 0) return false;
  }
  return true;
}

template <typename Make>
[[noreturn]] void run_worker(const std::vector<uint32_t>& todo, int w, int workers,
                             const std::string& part, int report_fd, Make make) {
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "datagen: cannot write %s\n", part.c_str());
    _exit(1);
  }
  std::vector<TrainingRecord> records;
  for (size_t i = static_cast<size_t>(w); i < todo.size(); i += static_cast<size_t>(workers)) {
    records.clear();
    make(todo[i], records);
    const UnitBlock block = {todo[i], static_cast<uint32_t>(records.size())};
    // Flushed unit by unit: a stopped run keeps every unit it finished.
    if (std::fwrite(&block, sizeof block, 1, f) != 1 ||
        (!records.empty() && std::fwrite(records.data(), sizeof(TrainingRecord), records.size(), f) != records.size()) ||
        std::fflush(f) != 0) {
      std::fprintf(stderr, "datagen: write failed on %s\n", part.c_str());
      _exit(1);
    }
    const UnitReport rep = {static_cast<uint32_t>(w), static_cast<uint32_t>(records.size())};
    write_all(report_fd, &rep, sizeof rep);
  }
  _exit(std::fclose(f) == 0 ? 0 : 1);
}

// Makes job.out: the units that earlier runs finished are kept, the others made on the
// workers, then all merged in unit order. Returns the positions written, or -1.
template <typename Make>
long long run_job(const Job& job, int workers, Make make) {
  std::map<uint32_t, std::vector<TrainingRecord>> done;
  int next_part = 0;
  if (!read_parts(job, done, next_part)) {
    std::fprintf(stderr, "datagen: cannot read the parts of %s\n", job.out.c_str());
    return -1;
  }
  std::vector<uint32_t> todo;
  for (uint32_t u = 0; u < job.count; ++u)
    if (!done.count(u)) todo.push_back(u);
  if (!done.empty())
    std::fprintf(stderr, "datagen: %s: %zu of its %u %s were finished before; resuming\n", job.out.c_str(),
                 done.size(), job.count, job.what);
  const int n = std::max(1, std::min(workers, static_cast<int>(todo.size())));

  uint64_t positions = 0;
  for (const auto& entry : done) positions += entry.second.size();
  if (!todo.empty()) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<pid_t> children;
    for (int w = 0; w < n; ++w) {
      const std::string part = part_name(job.out, next_part + w);
      const pid_t pid = fork();
      if (pid < 0) return -1;
      if (pid == 0) {
        close(fds[0]);
        run_worker(todo, w, n, part, fds[1], make);
      }
      children.push_back(pid);
    }
    close(fds[1]);
    const uint64_t start = now_ms();
    uint64_t last_print = start, made = 0, made_positions = 0;
    UnitReport rep;
    while (read(fds[0], &rep, sizeof rep) == static_cast<ssize_t>(sizeof rep)) {
      ++made;
      made_positions += rep.positions;
      const uint64_t now = now_ms();
      if (now - last_print < 10000 && made < todo.size()) continue;
      last_print = now;
      const double seconds = static_cast<double>(now - start) / 1000.0;
      const uint64_t all_done = job.done_before + done.size() + made;
      const double left = seconds / static_cast<double>(made) * static_cast<double>(job.run_total - all_done);
      std::fprintf(stderr, "datagen: %llu/%llu %s, %llu positions in %s, %.0f positions/s, %s elapsed, %s left\n",
                   static_cast<unsigned long long>(all_done), static_cast<unsigned long long>(job.run_total), job.what,
                   static_cast<unsigned long long>(positions + made_positions), job.out.c_str(),
                   static_cast<double>(made_positions) / (seconds > 0 ? seconds : 1), clock_text(seconds).c_str(),
                   clock_text(left).c_str());
    }
    close(fds[0]);
    bool ok = true;
    for (pid_t pid : children) {
      int status = 0;
      if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "datagen: a worker failed; what it finished is kept in %s.part*\n", job.out.c_str());
      return -1;
    }
    int ignored = 0;
    if (!read_parts(job, done, ignored) || done.size() != job.count) {
      std::fprintf(stderr, "datagen: the parts of %s miss units\n", job.out.c_str());
      return -1;
    }
  }

  const std::string tmp = job.out + ".tmp";
  FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "datagen: cannot write %s\n", tmp.c_str());
    return -1;
  }
  long long total = 0;
  bool ok = true;
  for (const auto& entry : done) {
    const std::vector<TrainingRecord>& r = entry.second;
    if (!r.empty() && std::fwrite(r.data(), sizeof(TrainingRecord), r.size(), out) != r.size()) ok = false;
    total += static_cast<long long>(r.size());
  }
  if (std::fclose(out) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), job.out.c_str()) != 0) {
    std::fprintf(stderr, "datagen: cannot write %s\n", job.out.c_str());
    return -1;
  }
  for (int k = 0; file_exists(part_name(job.out, k)); ++k) std::remove(part_name(job.out, k).c_str());
  return total;
}

// ---- The manifest -----------------------------------------------------------

struct ShardEntry {
  long long positions = -1;  // -1: not finished
  uint32_t checksum = 0;
};

struct Manifest {
  DataSettings data;
  int games_per_shard = 0;
  int planned = 0;  // shards the set is to have; those finished have an entry each
  std::vector<ShardEntry> shards;
};

bool file_checksum(const std::string& path, long long& records, uint32_t& checksum) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> buf(1 << 20);
  uint32_t h = 2166136261u;
  long long bytes = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 16777619u;
    bytes += static_cast<long long>(n);
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  records = bytes / static_cast<long long>(sizeof(TrainingRecord));
  checksum = h;
  return ok && bytes % static_cast<long long>(sizeof(TrainingRecord)) == 0;
}

std::string shard_file(const std::string& dir, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "shard-%04d.bin", i);
  return dir + "/" + name;
}

// The manifest's text: one "key value" a line, the shards last, in order.
std::string manifest_text(const Manifest& m) {
  std::string t = std::string(MANIFEST_MAGIC) + "\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "seed %" PRIu64 "\nshards %d\ngames-per-shard %d\nnodes %d\nsoft-nodes %d\nverify-nodes %d\nstyle %s\n"
                "network %08x\ntablebase-pieces %d\nbench %" PRIu64 "\n",
                m.data.seed, m.planned, m.games_per_shard, m.data.nodes, m.data.soft_nodes, m.data.verify_nodes,
                m.data.style.c_str(), m.data.network, m.data.tb_pieces, m.data.bench);
  t += line;
  for (size_t i = 0; i < m.shards.size(); ++i) {
    if (m.shards[i].positions < 0) continue;
    std::snprintf(line, sizeof line, "shard %zu positions %lld checksum %08x\n", i, m.shards[i].positions,
                  m.shards[i].checksum);
    t += line;
  }
  return t;
}

// Written beside and renamed over, so that a stop leaves the old manifest or the new one.
bool write_manifest(const std::string& dir, const Manifest& m) {
  const std::string path = dir + "/manifest.txt", tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return false;
  const std::string t = manifest_text(m);
  const bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
  return std::fclose(f) == 0 && ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// A whole decimal number in [lo, hi], nothing after it.
bool parse_number(const char* text, long long lo, long long hi, long long& v) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (errno || *end || n > static_cast<unsigned long long>(hi) || static_cast<long long>(n) < lo) return false;
  v = static_cast<long long>(n);
  return true;
}

// Null on success, else what is wrong with the file.
const char* read_manifest(const std::string& path, Manifest& m) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "cannot be read";
  char line[256];
  bool magic = false;
  const char* why = nullptr;
  while (!why && std::fgets(line, sizeof line, f)) {
    char key[32], text[64];
    unsigned long long a;
    long long positions;
    unsigned checksum;
    size_t shard;
    if (line[0] == '#' || line[0] == '\n') continue;
    if (!magic) {
      magic = std::strncmp(line, MANIFEST_MAGIC, std::strlen(MANIFEST_MAGIC)) == 0;
      if (!magic) why = "is not a data manifest of this generator";
      continue;
    }
    if (std::sscanf(line, "shard %zu positions %lld checksum %x", &shard, &positions, &checksum) == 3) {
      if (shard > 1000000 || positions < 0) {
        why = "has a bad shard line";
        break;
      }
      if (m.shards.size() <= shard) m.shards.resize(shard + 1);
      m.shards[shard].positions = positions;
      m.shards[shard].checksum = checksum;
    } else if (std::sscanf(line, "%31s %63s", key, text) == 2) {
      const std::string k = key;
      a = std::strtoull(text, nullptr, k == "network" ? 16 : 10);
      if (k == "seed") m.data.seed = a;
      else if (k == "shards") m.planned = static_cast<int>(a);
      else if (k == "games-per-shard") m.games_per_shard = static_cast<int>(a);
      else if (k == "nodes") m.data.nodes = static_cast<int>(a);
      else if (k == "soft-nodes") m.data.soft_nodes = static_cast<int>(a);
      else if (k == "verify-nodes") m.data.verify_nodes = static_cast<int>(a);
      else if (k == "style") m.data.style = text;
      else if (k == "network") m.data.network = static_cast<uint32_t>(a);
      else if (k == "tablebase-pieces") m.data.tb_pieces = static_cast<int>(a);
      else if (k == "bench") {
        // Read as missing, a damaged signature would let another search's games in.
        long long n;
        if (!parse_number(text, 1, INT64_MAX, n))
          why = "has a bad bench line";
        else
          m.data.bench = static_cast<uint64_t>(n);
      } else why = "has an unknown line";
    } else {
      why = "has an unreadable line";
    }
  }
  std::fclose(f);
  if (!why && !magic) why = "is empty";
  if (!why && m.games_per_shard <= 0) why = "names no games-per-shard";
  return why;
}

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
  from_manifest = file_exists(source);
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
    if (e.positions >= 0 && file_exists(path)) {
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

bool read_records(const std::string& path, std::vector<TrainingRecord>& data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  TrainingRecord buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof(TrainingRecord), 4096, f)) > 0) data.insert(data.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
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
