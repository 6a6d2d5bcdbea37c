/*
 * Writes a text as the whole content of a file, either straight over the old one or through a
 * temporary file renamed into place. The one-text replacement is a producer of a single piece
 * handed to the piecewise one, which opens, syncs, closes and renames in that order.
 */
#include "reports/wholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

bool writeWholeText(const char* path, std::string_view text, int& error) {
  std::FILE* file = std::fopen(path, "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                 std::fflush(file) == 0;
  // Taken before fclose, which may change errno; it means something only when the result is false.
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
      // A write of 0 bytes sets no errno, so EIO gives the caller a cause.
      if (n == 0) errno = EIO;
      return false;
    }
    // After a short write, say 4 of 10 bytes, the next turn offers the remaining 6.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool replaceWholeText(const char* path, std::string_view text, int& error) {
  return replaceWholeTextInPieces(path, [text](const auto& write) { return write(text); }, error);
}

bool replaceWholeTextInPieces(const char* path, const TextPieces& produce, int& error) {
  // NAME.partial, unless another writer (or one that was killed) has it:
  // then a name of this process's own.
  std::string temporary = std::string(path) + ".partial";
  int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  for (int attempt = 0; descriptor < 0 && errno == EEXIST && attempt < 100; ++attempt) {
    temporary = std::string(path) + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  // Clears what the open attempts left, such as EEXIST, so that a producer giving up without a
  // failed call is reported as EIO.
  errno = 0;
  bool done = false;
  try {
    done = produce([descriptor](std::string_view piece) { return writeAll(descriptor, piece); }) &&
           ::fsync(descriptor) == 0;
  } catch (...) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    throw;
  }
  error = errno != 0 ? errno : EIO;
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
