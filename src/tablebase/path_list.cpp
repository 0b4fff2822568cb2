// The folders of a SyzygyPath value as the prober should see them; with and without the
// prober alike, since the option keeps what was given either way.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tablebase/tablebase.h"

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

void tb_clean_path_list(const char* text, char* out, size_t size) {
  std::string kept;
  std::vector<std::string> seen;
  const char* p = text;
  for (;;) {
    const char* end = std::strchr(p, PATH_LIST_SEPARATOR);
    if (!end) end = p + std::strlen(p);
    const char* a = p;
    const char* b = end;
    while (a < b && is_blank(*a)) ++a;
    while (b > a && is_blank(b[-1])) --b;
    std::string dir(a, static_cast<size_t>(b - a));
    // "tables/" names the folder "tables" does.
    std::string same = dir;
    while (same.size() > 1 && (same.back() == '/' || same.back() == '\\')) same.pop_back();
    if (!dir.empty() && std::find(seen.begin(), seen.end(), same) == seen.end()) {
      seen.push_back(same);
      if (!kept.empty()) kept += PATH_LIST_SEPARATOR;
      kept += dir;
    }
    if (!*end) break;
    p = end + 1;
  }
  std::snprintf(out, size, "%s", kept.c_str());
}
