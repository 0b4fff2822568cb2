// The Syzygy prober's interface as this build configures it: the configuration comes
// first, so that the prober's header sees the settings its source was compiled with.
#pragma once

// clang-format off
#include "tablebase/fathom_config.h"
#include <tbprobe.h>
// clang-format on
