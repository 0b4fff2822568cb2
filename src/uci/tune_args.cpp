// The command line's tune mode: a tuner plays the engine with other search numbers
// without a UCI option for each, so the protocol's option list stays as GUIs know it.
#include <cstdio>
#include <cstring>

#include "search/params.h"
#include "uci/uci.h"

namespace {

// A whole decimal number and nothing else: a sign, then digits (at most 18, which no
// int64_t overflows on; the range test refuses what is larger). A tuner that sends "12.5"
// or "1e3" has a fault, which rounding or reading a prefix would hide.
bool parse_whole(const char* text, int64_t& value) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  const char* digits = p;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (p - digits >= 18) return false;
    v = v * 10 + (*p - '0');
  }
  if (p == digits || *p != '\0') return false;
  value = negative ? -v : v;
  return true;
}

// One NAME=VALUE word: its number and value, or false with the reason in error.
bool parse_word(const char* word, const SearchParamInfo*& info, int32_t& value, char* error, int error_size) {
  const char* eq = std::strchr(word, '=');
  if (!eq) {
    std::snprintf(error, error_size, "tune: '%s' is not NAME=VALUE (quorvik tune --list names them)", word);
    return false;
  }
  char name[64];
  const size_t length = static_cast<size_t>(eq - word);
  info = nullptr;
  if (length < sizeof name) {
    std::memcpy(name, word, length);
    name[length] = '\0';
    info = find_search_param(name);
  }
  if (!info) {
    std::snprintf(error, error_size, "tune: unknown number '%.*s' (quorvik tune --list names them)",
                  static_cast<int>(length), word);
    return false;
  }
  int64_t v;
  if (!parse_whole(eq + 1, v)) {
    std::snprintf(error, error_size, "tune: %s: '%s' is not a whole number", info->name, eq + 1);
    return false;
  }
  if (v < info->min || v > info->max) {
    std::snprintf(error, error_size, "tune: %s: %s is out of its range %d..%d", info->name, eq + 1,
                  static_cast<int>(info->min), static_cast<int>(info->max));
    return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool apply_tune_args(int count, char* const* words, char* error, int error_size) {
  constexpr int FIELDS = static_cast<int>(sizeof(SearchParams) / sizeof(int32_t));
  bool given[FIELDS] = {};
  SearchParams next = search_params;
  for (int i = 0; i < count; ++i) {
    const SearchParamInfo* info;
    int32_t value;
    if (!parse_word(words[i], info, value, error, error_size)) return false;
    // Which of two values a tuner meant cannot be told.
    bool& seen = given[info - SEARCH_PARAM_TABLE];
    if (seen) {
      std::snprintf(error, error_size, "tune: %s is given twice", info->name);
      return false;
    }
    seen = true;
    next.*info->field = value;
  }
  set_search_params(next);
  return true;
}

void print_tune_table(std::FILE* out) {
  std::fprintf(out, "name default min max\n");
  for (int i = 0; i < SEARCH_PARAM_COUNT; ++i) {
    const SearchParamInfo& p = SEARCH_PARAM_TABLE[i];
    std::fprintf(out, "%s %d %d %d\n", p.name, static_cast<int>(SEARCH_PARAM_DEFAULTS.*p.field),
                 static_cast<int>(p.min), static_cast<int>(p.max));
  }
}
