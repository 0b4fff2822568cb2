/*
 * Turns the units of a job into one merged file, with the part files on disk as the only place
 * where results pass from workers to parent. run_job first reads the parts left by earlier runs,
 * then forks workers for the units not found there. The pipe carries only counts for the progress
 * lines. Once the workers have exited, the parent reads the parts again, checks that no unit is
 * missing, and writes the records in unit order. The parts are removed last, after the merged file
 * has its final name.
 */
#include "unit_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/platform.h"

namespace {

// What a worker tells the parent after each unit; one small write is atomic on a pipe.
struct UnitReport {
  uint32_t worker;
  uint32_t positions;
};

// The header of one unit (a game, or a block of re-scored positions) in a part file.
struct UnitBlock {
  uint32_t unit;
  // May be 0: a unit that gave no records still writes its header, and so counts as finished on
  // the next run.
  uint32_t count;
};

// Loops because write may take fewer bytes than asked or be interrupted by a signal before it
// takes one.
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

std::string part_name(const std::string& out, int k) { return out + ".part" + std::to_string(k); }

// Reads the finished units of every part of the job; a unit cut short by a stop is cut off
// its part, so that the part can be read again later. Returns false on a read error.
bool read_parts(const Job& job, std::map<uint32_t, std::vector<TrainingRecord>>& done, int& next_part) {
  next_part = 0;
  // The first missing number ends the scan, so next_part is one past the last part found. New
  // workers start there, since opening an existing part with "wb" would empty it.
  for (int k = 0; is_regular_file(part_name(job.out, k).c_str()); ++k) {
    next_part = k + 1;
    const std::string name = part_name(job.out, k);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    // The offset just after the last whole unit. It moves only once header and records are both
    // read, so the truncate below drops a half-written tail; a part with no whole unit becomes
    // empty but keeps its number.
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

// Ends in _exit on every path, so the child never falls back into the parent's fork loop, nor
// flushes stdio buffers copied from the parent.
[[noreturn]] void run_worker(const std::vector<uint32_t>& todo, int w, int workers, const std::string& part,
                             int report_fd, const MakeUnit& make) {
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "datagen: cannot write %s\n", part.c_str());
    _exit(1);
  }
  std::vector<TrainingRecord> records;
  // Striding by the number of workers splits the list without any coordination: with 3 workers and
  // 8 units to do, worker 1 takes indices 1, 4 and 7.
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
  // _exit flushes nothing, so the file is closed first and its result becomes the exit status that
  // the parent checks.
  _exit(std::fclose(f) == 0 ? 0 : 1);
}

}  // namespace

long long run_job(const Job& job, int workers, const MakeUnit& make) {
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
  // No more workers than units, and at least one: 8 workers with 3 units left gives 3.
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
    // The parent must drop its own write end, or the read loop below would never see end of file
    // after the last worker exits.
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
      // The rate counts only units made here, as earlier ones took no time in this run: 20 units
      // in 60 seconds with 100 to go gives 300 seconds.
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
    // Keys are unique and below job.count, so equal sizes mean that every unit is present.
    if (!read_parts(job, done, ignored) || done.size() != job.count) {
      std::fprintf(stderr, "datagen: the parts of %s miss units\n", job.out.c_str());
      return -1;
    }
  }

  // Written under another name and renamed when complete, so a stop midway never leaves a partial
  // file at job.out.
  const std::string tmp = job.out + ".tmp";
  FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "datagen: cannot write %s\n", tmp.c_str());
    return -1;
  }
  long long total = 0;
  bool ok = true;
  // The map iterates in rising unit number, so the order does not depend on which worker made a
  // unit or when.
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
  for (int k = 0; is_regular_file(part_name(job.out, k).c_str()); ++k) std::remove(part_name(job.out, k).c_str());
  return total;
}

std::string clock_text(double seconds) {
  // Rounds to the nearest second before splitting, so 59.6 gives 0:01:00.
  const long t = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  return buf;
}
