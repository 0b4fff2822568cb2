#include "uci/engine_setup.h"

#include <cstdio>

#include "eval/endgame.h"
#include "eval/pst.h"
#include "movegen/attacks.h"
#include "nnue/network.h"
#include "position/position.h"
#include "search/pool.h"
#include "search/search.h"
#include "uci/options.h"

namespace {

bool tables_built = false;

}  // namespace

void engine_setup() {
  if (tables_built) return;
  tables_built = true;
  // Keys and evaluation tables read the attack tables; the bitbase reads nothing else.
  init_attack_tables();
  init_zobrist();
  init_eval_tables();
  if (!nnue_load_embedded()) std::fprintf(stderr, "the embedded network is damaged; Style NNUE evaluates nothing\n");
  init_reduction_table();
  kpk_init();
  // One search thread, the command loop's own, until the Threads option asks for more;
  // its tables start zero.
  pool_init();
  // The options' values, the table's size among them: each default is written once, in
  // the option table.
  apply_option_defaults();
}
