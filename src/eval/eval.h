// Static evaluation: the tapered sum of the terms, from the side to move's point of view.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "nnue/accumulator.h"
#include "position/position.h"

// ---- Data ------------------------------------------------------------------

struct PawnHashEntry {
  uint64_t key;
  Score score;
};

// A power of two so the slot is the key's low bits.
constexpr int PAWN_HASH_SIZE = 8192;

// Recent evaluations by position key. The search evaluates many positions more than once
// (razoring hands its node on to the quiescence search, transpositions meet again), and a
// read here costs far less than the terms. The running material score is part of the
// check, since positions set up under another Style carry other totals under the same key.
struct EvalCacheEntry {
  uint64_t key;
  Score pst_total;
  int32_t value;
};

// A power of two so the slot is the key's low bits; 256 KiB, which stays in the
// second-level cache beside the search's other tables (larger sizes hit more often but
// measured no faster).
constexpr int EVAL_CACHE_SIZE = 16384;

// What the evaluation of one search thread keeps: its caches and, under Style NNUE, the
// network's accumulator stack, which its search pushes and pops with every move. Each
// thread has its own, so that no evaluation waits for or spoils another's.
//
// Zero is a valid state: a pawnless position has pawn key 0 and pawn score 0, the empty
// evaluation slot matches only the empty board, whose value is 0, and a stack entry of
// key 0 belongs to no position. The pawn terms never change; the evaluations and the
// stack belong to the tables and the network they were made with, and eval_state_sync
// forgets them when those have changed.
struct EvalState {
  PawnHashEntry pawns[PAWN_HASH_SIZE];
  EvalCacheEntry evals[EVAL_CACHE_SIZE];
  AccumulatorStack nnue;
  // The values of eval_tables_serial and nnue_network_serial the entries were made under.
  uint32_t tables;
  uint32_t network;
};

// Counts the changes of the evaluation tables (Style), so that every thread's state can
// tell that its entries have become stale.
extern uint32_t eval_tables_serial;

// The network's values are clamped inside this, far from mate and tablebase scores.
constexpr int NNUE_EVAL_LIMIT = 10000;

constexpr int PHASE_MAX = 24;
constexpr int TEMPO_BONUS = 20;

constexpr Score DOUBLED_PENALTY = make_score(5, 12);
constexpr Score ISOLATED_PENALTY = make_score(11, 15);
constexpr Score CONNECTED_BONUS = make_score(5, 8);
constexpr Score BACKWARD_PENALTY = make_score(10, 12);
constexpr Score ROOK_OPEN_FILE = make_score(47, 26);
constexpr Score ROOK_SEMI_OPEN_FILE = make_score(20, 13);
constexpr Score ROOK_ON_SEVENTH = make_score(27, 33);
constexpr Score BISHOP_PAIR = make_score(22, 30);
constexpr Score MINOR_ATTACKS_ROOK = make_score(45, 20);
constexpr Score MINOR_ATTACKS_QUEEN = make_score(50, 25);
constexpr Score PAWN_ATTACKS_MINOR = make_score(55, 30);
constexpr Score PAWN_ATTACKS_ROOK = make_score(60, 15);
constexpr Score BISHOP_BLOCKED_PAWN = make_score(-4, -6);

// Passed-pawn extras, end game only: king proximity weights, heavy pieces behind the pawn,
// and the pawn that the lone enemy king cannot catch.
constexpr int PASSED_ENEMY_KING_WEIGHT = 8;
constexpr int PASSED_OWN_KING_WEIGHT = 5;
constexpr int PASSED_PROXIMITY_DIVISOR = 6;
constexpr int PASSED_OWN_HEAVY_BEHIND = 3;
constexpr int PASSED_ENEMY_HEAVY_BEHIND = 5;
constexpr int UNSTOPPABLE_PAWN_BONUS = 600;

// Indexed by relative rank.
inline constexpr Score passed_bonus[8] = {
    make_score(0, 0),    make_score(5, 18),   make_score(12, 23),   make_score(24, 31),
    make_score(46, 54),  make_score(97, 111), make_score(173, 182), make_score(0, 0),
};
inline constexpr Score candidate_bonus[8] = {
    make_score(0, 0),   make_score(3, 8),   make_score(5, 10), make_score(10, 15),
    make_score(20, 28), make_score(40, 55), make_score(0, 0),  make_score(0, 0),
};

// Indexed by the number of reachable squares in the mobility area.
inline constexpr Score knight_mobility[9] = {
    make_score(-62, -79), make_score(-53, -57), make_score(-12, -31), make_score(-3, -17), make_score(3, 7),
    make_score(12, 13),   make_score(21, 16),   make_score(28, 21),   make_score(37, 25),
};
inline constexpr Score bishop_mobility[14] = {
    make_score(-47, -59), make_score(-20, -25), make_score(14, -8), make_score(29, 12), make_score(39, 21),
    make_score(53, 40),   make_score(53, 56),   make_score(60, 58), make_score(62, 65), make_score(69, 72),
    make_score(78, 78),   make_score(83, 87),   make_score(91, 88), make_score(96, 98),
};
inline constexpr Score rook_mobility[15] = {
    make_score(-60, -82), make_score(-24, -15), make_score(0, 17),   make_score(3, 43),   make_score(4, 72),
    make_score(14, 100),  make_score(20, 102),  make_score(30, 122), make_score(41, 133), make_score(41, 139),
    make_score(41, 153),  make_score(45, 160),  make_score(57, 165), make_score(58, 170), make_score(67, 175),
};
inline constexpr Score queen_mobility[28] = {
    make_score(-29, -18), make_score(-16, -5), make_score(-8, 8), make_score(-8, 13), make_score(-7, 16),
    make_score(-7, 23),   make_score(-4, 20),  make_score(0, 21), make_score(2, 21),  make_score(4, 28),
    make_score(6, 25),    make_score(6, 28),   make_score(7, 25), make_score(7, 28),  make_score(7, 28),
    make_score(7, 28),    make_score(7, 28),   make_score(7, 28), make_score(7, 28),  make_score(7, 28),
    make_score(7, 28),    make_score(7, 28),   make_score(7, 28), make_score(7, 28),  make_score(7, 28),
    make_score(7, 28),    make_score(7, 28),   make_score(7, 28),
};

// [defended by an own pawn][on file a or h]
inline constexpr Score knight_outpost[2][2] = {
    {make_score(15, 8), make_score(10, 5)},
    {make_score(30, 18), make_score(20, 12)},
};
inline constexpr Score bishop_outpost[2][2] = {
    {make_score(10, 5), make_score(6, 3)},
    {make_score(20, 12), make_score(14, 8)},
};

// King attack units weigh attackers in the king zone and safe checks; the first entries grow
// slowly so that one stray attacker costs almost nothing, later ones linearly.
constexpr int KING_DANGER_UNITS_MAX = 99;
constexpr int KNIGHT_ATTACK_UNITS = 2;
constexpr int BISHOP_ATTACK_UNITS = 2;
constexpr int ROOK_ATTACK_UNITS = 3;
constexpr int QUEEN_ATTACK_UNITS = 5;
constexpr int QUEEN_CHECK_UNITS = 6;
constexpr int ROOK_CHECK_UNITS = 3;
constexpr int BISHOP_CHECK_UNITS = 2;
constexpr int KNIGHT_CHECK_UNITS = 2;
constexpr int KING_FILE_HALF_OPEN = 10;  // no own pawn, an enemy pawn on the file
constexpr int KING_FILE_OPEN = 20;       // no pawn of either side on the file

struct KingDangerTable {
  int16_t v[KING_DANGER_UNITS_MAX + 1];
};

constexpr KingDangerTable build_king_danger_table() {
  constexpr int16_t low[23] = {0, 0, 1, 2, 3, 5, 7, 10, 13, 16, 20, 24, 28, 33, 38, 44, 50, 56, 62, 68, 75, 83, 91};
  KingDangerTable t{};
  for (int n = 0; n <= KING_DANGER_UNITS_MAX; ++n) t.v[n] = static_cast<int16_t>(n < 23 ? low[n] : 10 * n - 130);
  return t;
}

inline constexpr KingDangerTable king_danger_table = build_king_danger_table();

// Square sets that depend on the pawns alone, made once per evaluation for the terms that
// read them.
struct PawnSets {
  Bitboard attacks[2];  // the squares each colour's pawns attack
  Bitboard passed[2];   // each colour's passed pawns
  uint8_t files[2];     // bit f: the colour has a pawn on file f
};

// Mobility, threats and king danger all read the attack sets of the knights, bishops, rooks
// and queens, so each piece's set is computed once per evaluation and serves all three.
struct AttackTerms {
  Score mobility[2];
  Score threats[2];
  int king_danger[2];  // centipawns against each colour's king, never negative
};

// The squares that the enemy pieces of one colour's king are scored against.
struct KingTarget {
  Bitboard zone;  // the king's neighbours; empty for a side without a king
  // Squares not covered by the king side's pawns nor held by the enemy, from which a
  // piece of that kind would give check.
  Bitboard knight_checks;
  Bitboard bishop_checks;
  Bitboard rook_checks;
};

// ---- Functions -------------------------------------------------------------

// Centipawns from the side to move, through the evaluation cache; the only side effects
// are on the state: its caches and, under Style NNUE, its accumulator stack, whose top
// entry must be pos's or belong to no position.
int evaluate(const Position& pos, EvalState& state);
// The same value, always computed from scratch (the terms, the pawn term through its
// cache, or the network without the stack).
int compute_evaluation(const Position& pos, EvalState& state);
// The hand-made evaluation whatever the style: the terms of the PeSTO or Linear tables in
// force (under NNUE, PeSTO's).
int hand_made_evaluation(const Position& pos, EvalState& state);

// Empties the evaluations and the stack when the tables or the network changed since they
// were made; otherwise does nothing. A search thread calls it at the start of each search.
void eval_state_sync(EvalState& state);

// Requests the two cache slots that evaluate will read for this position, so that a
// search can start them on their way as soon as a move is made.
inline void evaluation_prefetch(const Position& pos, const EvalState& state) {
  __builtin_prefetch(&state.evals[pos.key & (EVAL_CACHE_SIZE - 1)]);
  __builtin_prefetch(&state.pawns[pos.pawn_key & (PAWN_HASH_SIZE - 1)]);
}

// Each term from the named colour's side unless it says White minus Black.
Score eval_pawns(const Position& pos, PawnHashEntry* pawn_cache);  // White minus Black
PawnSets pawn_sets(const Position& pos);
AttackTerms eval_attack_terms(const Position& pos, const PawnSets& ps);
Score eval_outposts(const Position& pos, int color, const PawnSets& ps);
Score eval_rooks(const Position& pos, int color, const PawnSets& ps);
Score eval_bishop_pair(const Position& pos);  // White minus Black
// pawn_attacks is the set that the colour's own pawns attack.
KingTarget king_target(const Position& pos, int color, Bitboard pawn_attacks);
// The colour's king danger from the units its attackers scored and its pawn shelter.
int king_danger(const Position& pos, int color, int attack_units, const PawnSets& ps);
// End-game extras of the colour's passed pawns, signed from White's side.
int eval_passed_extras(const Position& pos, int color, const PawnSets& ps);
// Pawnless, rookless, queenless material that cannot mate.
bool insufficient_material(const Position& pos);
// Positions that no play can win, whatever an evaluation makes of them: insufficient
// material and the drawn king-and-pawn endings.
bool known_draw(const Position& pos);
int game_phase(const Position& pos);

// Prints the main terms and the total of the position to standard output.
void eval_trace(const Position& pos, EvalState& state);
