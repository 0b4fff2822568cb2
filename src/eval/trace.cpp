// The evaluation trace: the main terms of the position from White's side, then the total.
#include <cstdio>

#include "eval/eval.h"
#include "eval/pst.h"
#include "nnue/kernels.h"
#include "nnue/accumulator.h"

namespace {

void print_score(const char* label, Score s) {
  std::printf("%-16s  MG: %+5d  EG: %+5d\n", label, mg_value(s), eg_value(s));
}

}  // namespace

void eval_trace(const Position& pos, EvalState& state) {
  eval_state_sync(state);
  std::printf("=== Evaluation Trace ===\n");
  std::printf("Phase: %d/%d\n", game_phase(pos), PHASE_MAX);

  Score material = pos.pst_total;
  Score pawns = eval_pawns(pos, state.pawns);
  PawnSets ps = pawn_sets(pos);
  AttackTerms at = eval_attack_terms(pos, ps);
  Score mobility = at.mobility[WHITE] - at.mobility[BLACK];
  Score rooks_white = eval_rooks(pos, WHITE, ps);
  Score rooks_black = -eval_rooks(pos, BLACK, ps);
  Score threats = at.threats[WHITE] - at.threats[BLACK];
  int bishop_pair = mg_value(eval_bishop_pair(pos));
  int danger_white = at.king_danger[WHITE];
  int danger_black = at.king_danger[BLACK];

  print_score("Material+PST", material);
  print_score("Pawns", pawns);
  print_score("Mobility", mobility);
  print_score("RooksW", rooks_white);
  print_score("RooksB", rooks_black);
  print_score("Threats", threats);
  std::printf("%-16s  %+5d\n", "BishopPair", bishop_pair);
  std::printf("%-16s  W: %d  B: %d  net: %+d\n", "KingSafety", danger_white, danger_black, danger_black - danger_white);
  std::printf("---\n");
  if (eval_style == STYLE_NNUE) {
    // The network's own output beside the hand-made total; the total below is what the
    // search sees, with the draws the network cannot know applied.
    std::printf("Hand-made (side-to-move): %+d cp\n", hand_made_evaluation(pos, state));
    std::printf("NNUE (side-to-move): %+d cp (network %s, %s kernels)\n", nnue_evaluate_full(pos), nnue_source,
                NNUE_KERNELS);
  }
  std::printf("Total (side-to-move): %+d cp\n", evaluate(pos, state));
}
