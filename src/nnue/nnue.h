// The learned evaluation: a network of 768 piece-square inputs from each side's point of
// view, one hidden layer per side kept up to date move by move (the accumulators), a
// squared clipped activation and one output per material bucket. Its three parts:
//   nnue/architecture.h  sizes, quantisation, input index and output bucket, which the
//                        trainer shares
//   nnue/network.h       the parameters, their file and its loading, the network in use
//   nnue/accumulator.h   the hidden layer kept per ply, and the output
// Style NNUE (eval/pst.h's eval_style) is what turns the network on.
#pragma once

#include "nnue/accumulator.h"
#include "nnue/architecture.h"
#include "nnue/network.h"
