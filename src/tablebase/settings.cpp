// What the options and the last load set for the tables: with and without the prober
// alike, since the options and the search read them in both builds.
#include "tablebase/tablebase.h"

int32_t tb_piece_limit = 0;
int32_t tb_table_count = 0;
int32_t tb_incomplete_count = 0;
char tb_first_incomplete[TB_FILE_NAME_SIZE];
int32_t tb_probe_depth;
bool tb_rule50;
