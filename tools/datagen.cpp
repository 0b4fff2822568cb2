// The training-data generator: self-play games of the engine at a fixed node budget per
// move, from openings of random legal plies, on every core, written as TrainingRecords
// (tools/training_data.h).
//
//   quorvik_datagen --out FILE --games N [--seed S] [--workers W] [--nodes K]
//                   [--syzygy DIR] [--style NAME] [--evalfile FILE]
//
// Game g of a seed is played from its own random numbers and from cleared tables, so it is
// the same game whichever worker plays it and however many workers there are: a seed and
// a game count fix the data exactly. The file holds the games in order. Other seeds give
// other games, so runs with different seeds, here or on other machines, concatenate into
// one larger data set.
//
// The search keeps its state in module-level tables, so each worker is a process of its
// own (fork), writing its games to a shard that the parent merges when all are done.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "training_data.h"
#include "uci/uci.h"

namespace {

// Why each number is what it is:
// - OPENING_PLIES: eight or nine random plies give millions of different openings (and
//   both sides to move first) while leaving most of them playable.
// - OPENING_MAX_SCORE: an opening the search already sees as lost teaches little and ends
//   in a few moves; it is drawn again.
// - WIN_SCORE over WIN_PLIES: both sides agree for two moves each that the game is won;
//   the rest of such a game costs time and says nothing new.
// - DRAW_SCORE over DRAW_PLIES from DRAW_MIN_PLY: a dead level middle game or ending.
// - RECORD_MAX_SCORE: beyond it the win probability is saturated and the score says little
//   about the position.
// - MAX_GAME_PLIES: stays far inside the position's history of MAX_HISTORY plies.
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

struct Settings {
  std::string out;
  std::string syzygy;
  std::string style;
  std::string evalfile;
  uint64_t seed = 1;
  int games = 0;
  int workers = 1;
  int nodes = DEFAULT_NODES;
};

// What a worker tells the parent after each game; one small write is atomic on a pipe.
struct GameReport {
  uint32_t worker;
  uint32_t positions;
};

// The header of one game in a shard.
struct GameBlock {
  uint32_t game;
  uint32_t count;
};

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// One node-limited search of the game's position; the score is from the side to move.
Move search(Position& pos, int nodes, int& score) {
  SearchLimits limits = {};
  limits.nodes = nodes;
  limits.quiet = 1;
  static SharedSearch record;  // reads no input
  run_search(record, pos, limits);
  score = main_thread().lines[0].score;
  return record.state.best_move;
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

// A playable opening: random legal plies from the start, drawn again while the result is
// over or already lost for one side.
void play_opening(Position& pos, uint64_t& rng, int nodes) {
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
    search(pos, nodes, score);
    if (score >= -OPENING_MAX_SCORE && score <= OPENING_MAX_SCORE) return;
  }
}

// Plays game g and appends its kept positions to out.
void play_game(const Settings& s, uint32_t g, std::vector<TrainingRecord>& out) {
  static Position pos;
  uint64_t rng = s.seed * 0xD1B54A32D192ED03ULL ^ (static_cast<uint64_t>(g) + 1) * 0x8CB92BA72F3D8DD7ULL;
  play_opening(pos, rng, s.nodes);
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
    const Move best = search(pos, s.nodes, score);
    const int white_score = pos.side == WHITE ? score : -score;

    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) {
      result = white_score > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    const bool quiet = !is_capture(best) && !is_promotion(best);
    TrainingRecord r;
    if (quiet && !in_check(pos) && white_score > -RECORD_MAX_SCORE && white_score < RECORD_MAX_SCORE &&
        pack_record(pos, white_score, pos.history_len, r))
      out.push_back(r);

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

std::string shard_name(const Settings& s, int w) { return s.out + ".part" + std::to_string(w); }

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

[[noreturn]] void run_worker(const Settings& s, int w, int report_fd) {
  tt_resize(WORKER_HASH_MIB);
  if (!s.syzygy.empty()) tb_configure(s.syzygy.c_str());
  if (!s.style.empty()) cmd_setoption(("setoption name Style value " + s.style).c_str());
  if (!s.evalfile.empty()) cmd_setoption(("setoption name EvalFile value " + s.evalfile).c_str());
  FILE* f = std::fopen(shard_name(s, w).c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "datagen: cannot write %s\n", shard_name(s, w).c_str());
    _exit(1);
  }
  std::vector<TrainingRecord> game;
  for (int g = w; g < s.games; g += s.workers) {
    game.clear();
    play_game(s, static_cast<uint32_t>(g), game);
    const GameBlock block = {static_cast<uint32_t>(g), static_cast<uint32_t>(game.size())};
    if (std::fwrite(&block, sizeof block, 1, f) != 1 ||
        (!game.empty() && std::fwrite(game.data(), sizeof(TrainingRecord), game.size(), f) != game.size())) {
      std::fprintf(stderr, "datagen: write failed on %s\n", shard_name(s, w).c_str());
      _exit(1);
    }
    const GameReport rep = {static_cast<uint32_t>(w), static_cast<uint32_t>(game.size())};
    write_all(report_fd, &rep, sizeof rep);
  }
  _exit(std::fclose(f) == 0 ? 0 : 1);
}

std::string clock_text(double seconds) {
  const long t = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

// Game g lies in shard g % workers, each shard in rising game order, so reading the
// shards in turn puts the games back in order.
bool merge_shards(const Settings& s, uint64_t& total) {
  std::vector<FILE*> in(static_cast<size_t>(s.workers));
  for (int w = 0; w < s.workers; ++w) {
    in[static_cast<size_t>(w)] = std::fopen(shard_name(s, w).c_str(), "rb");
    if (!in[static_cast<size_t>(w)]) return false;
  }
  FILE* out = std::fopen(s.out.c_str(), "wb");
  if (!out) return false;
  std::vector<TrainingRecord> buf;
  total = 0;
  bool ok = true;
  for (int g = 0; g < s.games && ok; ++g) {
    FILE* f = in[static_cast<size_t>(g % s.workers)];
    GameBlock block;
    ok = std::fread(&block, sizeof block, 1, f) == 1 && block.game == static_cast<uint32_t>(g);
    if (!ok) break;
    buf.resize(block.count);
    ok = (block.count == 0 || std::fread(buf.data(), sizeof(TrainingRecord), block.count, f) == block.count) &&
         (block.count == 0 || std::fwrite(buf.data(), sizeof(TrainingRecord), block.count, out) == block.count);
    total += block.count;
  }
  for (FILE* f : in) std::fclose(f);
  if (std::fclose(out) != 0) ok = false;
  if (ok)
    for (int w = 0; w < s.workers; ++w) std::remove(shard_name(s, w).c_str());
  return ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: quorvik_datagen --out FILE --games N [--seed S] [--workers W] [--nodes K]\n"
               "                       [--syzygy DIR] [--style NAME] [--evalfile FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    if (a == "--out")
      s.out = v;
    else if (a == "--games")
      s.games = std::atoi(v);
    else if (a == "--seed")
      s.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--workers")
      s.workers = std::atoi(v);
    else if (a == "--nodes")
      s.nodes = std::atoi(v);
    else if (a == "--syzygy")
      s.syzygy = v;
    else if (a == "--style")
      s.style = v;
    else if (a == "--evalfile")
      s.evalfile = v;
    else
      return usage();
  }
  if (s.out.empty() || s.games <= 0 || s.workers <= 0 || s.nodes <= 0) return usage();
  if (s.workers > s.games) s.workers = s.games;

  engine_startup();
  int fds[2];
  if (pipe(fds) != 0) return 1;
  std::vector<pid_t> children;
  for (int w = 0; w < s.workers; ++w) {
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      close(fds[0]);
      run_worker(s, w, fds[1]);
    }
    children.push_back(pid);
  }
  close(fds[1]);

  const uint64_t start = now_ms();
  uint64_t positions = 0, last_print = 0;
  int games = 0;
  GameReport rep;
  while (read(fds[0], &rep, sizeof rep) == static_cast<ssize_t>(sizeof rep)) {
    ++games;
    positions += rep.positions;
    const uint64_t now = now_ms();
    if (now - last_print < 10000 && games < s.games) continue;
    last_print = now;
    const double seconds = static_cast<double>(now - start) / 1000.0;
    const double left = seconds * (s.games - games) / games;
    std::fprintf(stderr, "datagen: %d/%d games, %llu positions, %.0f positions/s, %s elapsed, %s left\n", games,
                 s.games, static_cast<unsigned long long>(positions), positions / (seconds > 0 ? seconds : 1),
                 clock_text(seconds).c_str(), clock_text(left).c_str());
  }
  bool ok = true;
  for (pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  uint64_t total = 0;
  if (!ok || !merge_shards(s, total)) {
    std::fprintf(stderr, "datagen: a worker failed; the shards are left beside %s\n", s.out.c_str());
    return 1;
  }
  std::fprintf(stderr, "datagen: wrote %llu positions of %d games to %s in %s\n",
               static_cast<unsigned long long>(total), s.games, s.out.c_str(),
               clock_text(static_cast<double>(now_ms() - start) / 1000.0).c_str());
  return 0;
}
