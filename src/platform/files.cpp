// What kind of file a path names, before anything opens it.
#include <sys/stat.h>

#include "platform/platform.h"

bool is_regular_file(const char* path) {
#ifdef _WIN32
  struct _stat64 st;
  return _stat64(path, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
#endif
}
