// The services of the operating system: the millisecond clock and the memory for tables.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A coarse clock (Windows' tick count moves in steps of about 15.6 ms) makes a short
// search overrun its limit. Preemption can only lengthen a step, so the smallest of many
// shows the resolution.
TEST(PlatformClock, NeverGoesBackAndStepsByAMillisecond) {
  uint64_t smallest_step = UINT64_MAX;
  uint64_t last = now_ms();
  for (int steps = 0; steps < 20;) {
    const uint64_t t = now_ms();
    ASSERT_GE(t, last);
    if (t == last) continue;
    if (t - last < smallest_step) smallest_step = t - last;
    last = t;
    ++steps;
  }
  EXPECT_LE(smallest_step, 2u);
}

// Read so that the engine's interval holds the reference's inner one and lies inside its
// outer one: scheduling then cannot make the comparison fail, wrong units can.
TEST(PlatformClock, KeepsPaceWithTheSteadyClock) {
  const int64_t outer_start = steady_ms();
  const uint64_t start = now_ms();
  const int64_t inner_start = steady_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const int64_t inner_end = steady_ms();
  const uint64_t end = now_ms();
  const int64_t outer_end = steady_ms();
  const int64_t elapsed = static_cast<int64_t>(end - start);
  EXPECT_GE(elapsed, inner_end - inner_start - 1);
  EXPECT_LE(elapsed, outer_end - outer_start + 1);
}

// The transposition table relies on this memory reading as zero: a stale key would be
// taken for a stored result.
TEST(TableMemory, ZeroedWritableAndPageAligned) {
  for (size_t mib : {1, 3, 64}) {
    SCOPED_TRACE(mib);
    const size_t bytes = mib << 20;
    unsigned char* m = static_cast<unsigned char*>(table_memory_alloc(bytes));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m) % 4096, 0u);
    bool all_zero = true;
    for (size_t at = 0; at < bytes; at += 4096) all_zero = all_zero && m[at] == 0 && m[at + 4095] == 0;
    EXPECT_TRUE(all_zero);
    std::memset(m, 0xA5, bytes);
    EXPECT_EQ(m[bytes - 1], 0xA5);
    table_memory_free(m, bytes);
  }
  table_memory_free(nullptr, 0);
}

TEST(TableMemory, ARequestTheSystemCannotMeetGivesNull) {
  EXPECT_EQ(table_memory_alloc(SIZE_MAX / 2), nullptr);
}

}  // namespace
