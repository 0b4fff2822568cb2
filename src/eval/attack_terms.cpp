// The terms that read the pieces' attack sets: mobility, threats and king danger. One walk
// over each colour's pieces serves all three, so every slider lookup is made once.
#include "eval/eval.h"
#include "eval/pawn_masks.h"
#include "movegen/attacks.h"

namespace {

struct Activity {
  Score mobility;
  Score threats;
  int king_units;  // against the enemy king, uncapped
};

// Adding the units uncapped and capping once at the end gives the same value as capping
// after every attacker, since every step adds a non-negative amount.
Activity activity(const Position& pos, int color, const Bitboard* pawn_attacks, const KingTarget& target) {
  const int them = color ^ 1;
  const Bitboard* own = pos.pieces + color * 6;
  const Bitboard* enemy = pos.pieces + them * 6;
  const Bitboard area = ~(own[PAWN] | own[KING] | pawn_attacks[them]);
  const Bitboard occ = pos.occupied;
  Score mobility = 0;
  Score threats = 0;
  int units = 0;
  // One piece's share from its attack set; only knights and bishops count as threats.
  auto add = [&](Bitboard a, const Score* mobility_table, int zone_units, bool minor) {
    mobility += mobility_table[popcount(a & area)];
    if (minor && (a & enemy[ROOK])) threats += MINOR_ATTACKS_ROOK;
    if (minor && (a & enemy[QUEEN])) threats += MINOR_ATTACKS_QUEEN;
    if (a & target.zone) units += zone_units;
  };

  Bitboard knight_reach = 0;
  for (Bitboard b = own[KNIGHT]; b;) {
    const Bitboard a = knight_attacks[pop_lsb(b)];
    add(a, knight_mobility, KNIGHT_ATTACK_UNITS, true);
    knight_reach |= a;
  }
  Bitboard bishop_reach = 0;
  for (Bitboard b = own[BISHOP]; b;) {
    const Bitboard a = bishop_attacks(pop_lsb(b), occ);
    add(a, bishop_mobility, BISHOP_ATTACK_UNITS, true);
    bishop_reach |= a;
  }
  Bitboard rook_reach = 0;
  for (Bitboard b = own[ROOK]; b;) {
    const Bitboard a = rook_attacks(pop_lsb(b), occ);
    add(a, rook_mobility, ROOK_ATTACK_UNITS, false);
    rook_reach |= a;
  }
  // Only the first queen, the one on the lowest square, is asked for a check.
  bool queen_check = false;
  for (Bitboard b = own[QUEEN]; b;) {
    const bool first = b == own[QUEEN];
    const Bitboard a = queen_attacks(pop_lsb(b), occ);
    add(a, queen_mobility, QUEEN_ATTACK_UNITS, false);
    if (first) queen_check = (a & (target.bishop_checks | target.rook_checks)) != 0;
  }

  if (queen_check) units += QUEEN_CHECK_UNITS;
  if (rook_reach & target.rook_checks) units += ROOK_CHECK_UNITS;
  if (bishop_reach & target.bishop_checks) units += BISHOP_CHECK_UNITS;
  if (knight_reach & target.knight_checks) units += KNIGHT_CHECK_UNITS;

  if (pawn_attacks[color] & (enemy[KNIGHT] | enemy[BISHOP])) threats += PAWN_ATTACKS_MINOR;
  if (pawn_attacks[color] & enemy[ROOK]) threats += PAWN_ATTACKS_ROOK;
  return Activity{mobility, threats, units};
}

}  // namespace

AttackTerms eval_attack_terms(const Position& pos, const PawnSets& ps) {
  AttackTerms t;
  for (int c = WHITE; c <= BLACK; ++c) {
    const int them = c ^ 1;
    const Activity a = activity(pos, c, ps.attacks, king_target(pos, them, ps.attacks[them]));
    t.mobility[c] = a.mobility;
    t.threats[c] = a.threats;
    t.king_danger[them] = king_danger(pos, them, a.king_units, ps);
  }
  return t;
}
