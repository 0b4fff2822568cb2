// Making a file of units (games, or blocks of positions to re-score) on several workers,
// resumably. The search keeps its state in module-level tables, so each worker is a
// process of its own (fork), writing its finished units to a part file that the parent
// merges; a stopped run keeps every unit it finished, and the next run makes only the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "training_data.h"

// ---- Data ------------------------------------------------------------------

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

// Appends the records of unit u.
using MakeUnit = std::function<void(uint32_t u, std::vector<TrainingRecord>& records)>;

// ---- Functions -------------------------------------------------------------

// Makes job.out: the units that earlier runs finished are kept, the others made on the
// workers, then all merged in unit order. Returns the positions written, or -1.
long long run_job(const Job& job, int workers, const MakeUnit& make);

// Seconds as h:mm:ss, for progress lines.
std::string clock_text(double seconds);
