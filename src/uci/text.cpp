/*
 * Turns decimal text into integers, with the 32-bit reader clamping what the 64-bit one returns.
 */
#include <cstdint>

#include "uci/uci.h"

int64_t parse_int64(const char* text) {
  const char* p = text;
  while (*p == ' ') p++;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // Saturating keeps the value defined for any digit run.
  constexpr int64_t LIMIT = (INT64_MAX - 9) / 10;
  int64_t value = 0;
  // Once above LIMIT the value sticks at INT64_MAX, so the negation below cannot overflow.
  for (; *p >= '0' && *p <= '9'; p++) value = value > LIMIT ? INT64_MAX : value * 10 + (*p - '0');
  return negative ? -value : value;
}

int32_t parse_int(const char* text) {
  const int64_t value = parse_int64(text);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
