/*
 * Storage for the score table that make and unmake read.
 */
#include "position/pst_table.h"

// Zero until filled; refilling leaves existing pst_total sums stale, since moves only add
// differences.
Score pst_score[12][64];
