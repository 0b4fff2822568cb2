// The trained network in the engine's integers, and the check that the engine's own
// evaluation of the exported file equals the quantised forward pass computed here.
#pragma once

#include <cstdint>
#include <vector>

#include "float_network.h"
#include "nnue/network.h"

// ---- Functions -------------------------------------------------------------

// p with the engine's quantisation: first layer by NNUE_QA, output by NNUE_QB.
void quantise(const Params& p, Network& net);

// The exported file read back by the engine's loader, and the engine's value of each
// sample position against the quantised pass here. Returns the number of mismatches.
int export_check(const std::vector<uint8_t>& file, const Params& p, const std::vector<TrainingRecord>& data,
                 const std::vector<uint32_t>& sample_ids);
