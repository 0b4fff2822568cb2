// Self-play for training data: the games of a seed, and existing positions searched again.
// Game g of a seed is played from its own random numbers and from cleared tables, so it is
// the same game whichever worker plays it and however many workers there are: a seed and
// a game number fix the game exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "training_data.h"

// ---- Data ------------------------------------------------------------------

constexpr int DEFAULT_NODES = 5000;
// Re-scored positions are searched in blocks from cleared tables, so that a block's scores
// do not depend on which worker took it.
constexpr uint32_t RESCORE_BLOCK = 4096;

// What fixes the data: written to the manifest, and checked against it on a resume.
struct DataSettings {
  uint64_t seed = 1;
  int nodes = DEFAULT_NODES;  // hard budget a move, when soft_nodes is 0
  int soft_nodes = 0;
  int verify_nodes = 0;
  std::string style = "PeSTO";
  // The network's parameter checksum, which fixes the data of Style NNUE; 0 otherwise.
  uint32_t network = 0;
  // The tables' piece limit at the time: a game ends at the first position they hold.
  int tb_pieces = 0;
  // The search that plays the games, named by the build's bench node count (which moves
  // with every change to the search, the evaluation or move generation); 0 when a
  // manifest written before it was recorded names none.
  uint64_t bench = 0;
};

// ---- Functions -------------------------------------------------------------

// Plays game g of d's seed and appends its kept positions to out.
void play_game(const DataSettings& d, uint32_t g, std::vector<TrainingRecord>& out);

// Block b of the positions to re-score, searched again from cleared tables; the result
// stays, the score is the new search's, and the positions the filters now refuse are dropped.
void rescore_block(const DataSettings& d, const std::vector<TrainingRecord>& in, uint32_t b,
                   std::vector<TrainingRecord>& out);
