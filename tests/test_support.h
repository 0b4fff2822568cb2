// Helpers shared by the unit tests: the engine's tables (engine_setup), caches for
// evaluations outside a search, and paths to test data.
#pragma once

#include <string>

#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "position/position.h"
#include "uci/engine_setup.h"
#include "search/pool.h"
#include "search/search.h"
#include "uci/options.h"

// Tests evaluate outside any search thread, through caches of their own.
inline EvalState& test_caches() {
  static EvalState caches;
  return caches;
}
inline int evaluate(const Position& pos) { return evaluate(pos, test_caches()); }
inline int compute_evaluation(const Position& pos) { return compute_evaluation(pos, test_caches()); }
inline Score eval_pawns(const Position& pos) { return eval_pawns(pos, test_caches().pawns); }

// Path to a file of the shared test data (syzygy tables, data files) beside the project.
inline std::string shared_path(const std::string& rel) { return std::string(QUORVIK_SHARED_DIR) + "/" + rel; }

// Sets the UCI_Chess960 mode for one scope and switches it off at its end, so that a
// failing test cannot leave it on for the tests after it.
struct Chess960Mode {
  // The tables and option defaults first: their first set-up would put the mode back.
  explicit Chess960Mode(bool on) {
    engine_setup();
    chess960 = on;
  }
  ~Chess960Mode() { chess960 = false; }
};

inline Position position_from(const char* fen) {
  engine_setup();
  static Position pos;  // large record: keep it off the test's stack
  set_fen(pos, fen);
  return pos;
}

// Sanitizer builds run the same tests with smaller perft depths and shorter searches.
#ifdef QUORVIK_SANITIZE
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// Cross builds run their tests under an emulator (wine, qemu-user), which schedules many
// threads its own way: wall-clock bounds there measure the emulator, not the engine.
#ifdef QUORVIK_EMULATED
constexpr bool EMULATED_BUILD = true;
#else
constexpr bool EMULATED_BUILD = false;
#endif
