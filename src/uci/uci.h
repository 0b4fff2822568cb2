// Engine front end: start-up, the command loop and dispatcher, the position, go and
// setoption commands, the engine options and the diagnostic commands.
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/position.h"
#include "search/limits.h"
#include "uci/input.h"

// ---- Data ------------------------------------------------------------------

constexpr const char* ENGINE_NAME = "Quorvik";
constexpr const char* ENGINE_AUTHOR = "the Quorvik developers";

constexpr int HASH_DEFAULT_MIB = 64;
constexpr int HASH_MIN_MIB = 1;
// A terabyte: more than any machine of today gives one program, so the limit is the
// machine's and a refused size is reported (and the old table kept).
constexpr int HASH_MAX_MIB = 1 << 20;
constexpr int MULTI_PV_MAX = 256;
constexpr int MOVE_OVERHEAD_MAX_MS = 5000;

constexpr int DEFAULT_BENCH_DEPTH = 10;
constexpr int DEFAULT_PERFT_DEPTH = 1;

// The longest FEN, with every field at its widest, is under 100 bytes; the rest of a
// longer text is junk that set_fen would not read anyway.
constexpr int FEN_TEXT_SIZE = 256;

// As long as the longest line: a list of 300 tablebase folders keeps all of them.
constexpr int SYZYGY_PATH_SIZE = LINE_SIZE;
// The SyzygyPath option as last set; empty until a setoption names a path.
extern char syzygy_path[SYZYGY_PATH_SIZE];

// A history this full gets its oldest entries dropped before the position command plays
// on, so that a search always finds room for its own plies.
constexpr int HISTORY_TRIM_THRESHOLD = MAX_HISTORY - HISTORY_SEARCH_RESERVE;
// More than the repetition test ever looks back: the fifty-move rule ends every older
// repetition chance.
constexpr int HISTORY_TRIM_KEEP = 256;

// ---- Functions -------------------------------------------------------------

struct SharedSearch;

// The engine's tables and the options' defaults (engine_setup), the random seed, and
// standard output unbuffered.
void engine_startup();
// Frees the transposition table at exit.
void engine_shutdown();
// The whole program: start-up, the mode chosen by the arguments, shutdown. Returns 0, or 2
// when the tune mode refuses its words.
int engine_main(int argc, char** argv);

// Interactive mode: replays queued lines, reads standard input, dispatches; returns on quit
// or at end of input.
void uci_loop();

// Executes one line (zero-terminated, without its line end) on the current position.
void handle_command(const char* line, Position& pos);

void cmd_position(const char* line, Position& pos);
// The legal move of pos whose UCI text starts the token (which runs on to a blank or the
// end of the line), or 0.
Move legal_move_from_text(Position& pos, const char* token);
// The go parameters; searchmoves are looked up among the legal moves of pos.
SearchLimits parse_go(const char* line, Position& pos);
void cmd_go(const char* line, Position& pos);
// The record of the command loop's searches, on which every go runs.
SharedSearch& command_search();
void cmd_setoption(const char* line);
void print_uci_block();

void cmd_display(const Position& pos);
void cmd_dupcheck(const Position& pos);
void cmd_illegalcheck(Position& pos);

// quorvik tune NAME=VALUE ...: the search's tunable numbers for this run. Every word is
// checked before any is applied: on the first that names no number, gives a value that
// is no whole number or lies out of its range, or names a number twice, returns false
// with the reason in error and changes nothing.
bool apply_tune_args(int count, char* const* words, char* error, int error_size);
// quorvik tune --list: a header line, then name, default, min and max of each number.
void print_tune_table(std::FILE* out);

// Decimal value with leading blanks and an optional sign; saturates at the int32 range
// instead of overflowing; 0 when no digit follows.
int32_t parse_int(const char* text);
// The same over the int64 range, for counts such as nodes.
int64_t parse_int64(const char* text);

// Recomputes pst_total from the board, for when the evaluation tables were rebuilt under
// a position that was set up with the old ones.
void refresh_pst_total(Position& pos);
