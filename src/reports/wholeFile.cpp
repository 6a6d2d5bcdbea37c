#include "reports/wholeFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

namespace {

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(descriptor, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool replaceWholeText(const char* path, std::string_view text, int& error) {
  std::string temporary = std::string(path) + ".partial-XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  // The permissions an ordinary create would give (umask is read by setting
  // it, so this is no call for a time when other threads create files).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool done = ::fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, text) && ::fsync(descriptor) == 0;
  error = errno;
  if (::close(descriptor) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), path) != 0) {
    done = false;
    error = errno;
  }
  if (!done) ::unlink(temporary.c_str());
  return done;
}
