// The Syzygy prober's build configuration. The build force-includes this header into the
// prober's own source, and it takes the prober's include guard, so the default
// configuration shipped beside that source is skipped wherever it is included. The
// adapter includes it before the prober's header so both sides see the same settings.
// Common subset of C and C++: the prober is C.
#ifndef TBCONFIG_H
#define TBCONFIG_H

#include "core/bits.h"
#include "movegen/attack_tables.h"

// Every search thread probes. The prober's lock guards only the first use of each table
// (a double-checked flag decides), so it costs nothing once the tables are open.
// Nothing calls the helper functions (the prober's own move generator interface).
#define TB_NO_HELPER_API

// The prober counts, scans and attacks with the engine's own functions and tables rather
// than with copies of its own. Its colour is 1 for white, ours 0.
#define TB_CUSTOM_POP_COUNT(x) popcount(x)
#define TB_CUSTOM_LSB(x) lsb(x)
#define TB_KING_ATTACKS(sq) king_attacks[(sq)]
#define TB_KNIGHT_ATTACKS(sq) knight_attacks[(sq)]
#define TB_BISHOP_ATTACKS(sq, occ) bishop_attacks((sq), (occ))
#define TB_ROOK_ATTACKS(sq, occ) rook_attacks((sq), (occ))
#define TB_PAWN_ATTACKS(sq, color) pawn_attacks[!(color)][(sq)]

// Only the prober's distance-to-mate and move-ranking calls read these, and the adapter
// makes neither, so they keep the prober's default values.
#define TB_VALUE_PAWN 100
#define TB_VALUE_MATE 32000
#define TB_VALUE_INFINITE 32767
#define TB_VALUE_DRAW 0
#define TB_MAX_MATE_PLY 255

#endif
