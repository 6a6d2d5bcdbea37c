#include "reports/wholeFile.h"

#include <cerrno>
#include <cstdio>

bool writeWholeText(const char* path, std::string_view text, int& error) {
  std::FILE* file = std::fopen(path, "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                 std::fflush(file) == 0;
  error = errno;
  if (file != nullptr && std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  return written;
}
