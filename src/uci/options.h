// The engine options as one table: the uci block, setoption and the README's options table
// are all read from it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Data ------------------------------------------------------------------

enum OptionType : int { OPTION_CHECK, OPTION_SPIN, OPTION_COMBO, OPTION_BUTTON, OPTION_STRING };

struct EngineOption {
  const char* name;  // as announced; setoption matches it whole, ignoring ASCII case
  OptionType type;
  int32_t default_value;  // spin: the number; check: 0 or 1; combo: index into vars
  const char* default_text;  // string: the announced default
  int32_t min, max;  // spin range; setoption clamps into it
  const char* const* vars;  // combo values, null-terminated; matched ignoring case
  // number: the clamped spin value, 0 or 1 for a check, the index of a combo value;
  // text: the value as sent, leading blanks skipped. Null: announced only.
  void (*apply)(int32_t number, const char* text);
  const char* summary;  // the README's "range or values" column
};

// Where the parts of a setoption line lie. The name is the text between the words "name"
// and "value" (or the end of the line) without the blanks around it.
struct SetoptionFields {
  const char* name;  // null when the line has no word "name"
  size_t name_length;
  const char* value;  // after the word "value" and its blanks; null without one
};

extern const EngineOption ENGINE_OPTIONS[];
extern const int ENGINE_OPTION_COUNT;

// ---- Functions -------------------------------------------------------------

SetoptionFields split_setoption(const char* line);

// The option with this name (length bytes, any ASCII case), or null.
const EngineOption* find_option(const char* name, size_t length);

// Gives every number, check and combo option its default, as if set by setoption: the
// values start from the table's defaults alone. Called at start-up, once the thread pool
// exists.
void apply_option_defaults();
