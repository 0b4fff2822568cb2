// Where the system's Polyglot book (Debian's gnuchess-book) lives, when it is installed.
#pragma once

#include <cstdio>
#include <string>

// The book's path, or an empty text when no readable book is installed.
inline std::string real_book_path() {
  std::string path;
  if (FILE* p = popen("dpkg -L gnuchess-book 2>/dev/null", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (s.size() >= 8 && s.compare(s.size() - 8, 8, "book.bin") == 0) path = s;
    }
    pclose(p);
  }
  if (path.empty()) path = "/usr/share/games/gnuchess/book.bin";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string();
  std::fclose(f);
  return path;
}
