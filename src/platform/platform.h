// The two services of the operating system the engine needs: a monotonic millisecond clock
// and a standard-input reader whose waiting-input test never blocks.
#pragma once

#include <cstdint>

// ---- Functions -------------------------------------------------------------

// Milliseconds of a monotonic clock (arbitrary origin).
uint64_t now_ms();
