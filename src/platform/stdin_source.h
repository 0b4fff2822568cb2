// How the shared input buffer gets its bytes: one reader of standard input per operating
// system, used only by the buffer code in this folder.
#pragma once

#include <cstdint>

// Reads at most room bytes of standard input into dst. Returns the count; 0 when wait is
// false and nothing can be read without waiting; -1 at end of input or on a read error.
int32_t stdin_source_read(char* dst, int32_t room, bool wait);

// Lets go of the current standard input, which was replaced.
void stdin_source_reset();
