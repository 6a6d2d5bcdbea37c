/*
 * Reads and writes files through descriptors, turning a failed call into an exception that names
 * the file. The readers share openForReading and readSome, and readSome closes the descriptor
 * itself before it throws, so its callers close it only after a normal end. Large texts pass
 * through in blocks of a megabyte, both when a file is replaced and when it is compared with a
 * text still being made.
 */
#include "running/fileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/uuid/detail/sha1.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "reports/wholeFile.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotRead(const fs::path& file, int error) {
  throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(error));
}

int openForReading(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannotRead(file, errno);
  struct stat status {};
  // Opening a directory read-only succeeds, so it is refused here with EISDIR rather than at the
  // first read. The error is saved before close, which may change errno.
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    cannotRead(file, error);
  }
  return fd;
}

// Reads up to `size` bytes; 0 at the end of the file.
std::size_t readSome(int fd, char* into, std::size_t size, const fs::path& file) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal that arrives before any byte was read is no failure: the read is tried again.
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    cannotRead(file, error);
  }
}

}  // namespace

void readWholeFile(const fs::path& file, std::string& text) {
  const int fd = openForReading(file);
  text.clear();
  std::size_t done = 0;
  for (;;) {
    // Keeps at least 64 KiB free before each read. A read may return less than asked for, so only
    // 0 means the end: after a first read of 100 bytes the text grows to 65636 and reading goes on
    // at 100.
    if (text.size() - done < 65536) text.resize(done + 65536);
    const std::size_t n = readSome(fd, text.data() + done, text.size() - done, file);
    if (n == 0) break;
    done += n;
  }
  ::close(fd);
  // Cuts off the unused tail that resize had filled with zeros.
  text.resize(done);
}

std::string readWholeFile(const fs::path& file) {
  std::string text;
  readWholeFile(file, text);
  return text;
}

void forEachFileLine(const fs::path& file,
                     const std::function<void(std::string_view, std::uint64_t, bool)>& each) {
  const int fd = openForReading(file);
  std::string block(1 << 20, '\0');
  std::string carried;  // the start of a line that goes on in the next block
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t n = readSome(fd, block.data(), block.size(), file);
    if (n == 0) break;
    std::string_view text(block.data(), n);
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
      // A line inside one block is passed as a view into it, valid only during the call. One that
      // crosses blocks is put together in `carried`, while `offset` stays at its start. For
      // "ab\ncd\n" the offsets are 0 and 3, wherever the blocks divide.
      if (carried.empty()) {
        each(text.substr(0, end), offset, true);
        offset += end + 1;
      } else {
        carried.append(text.substr(0, end));
        each(carried, offset, true);
        offset += carried.size() + 1;
        carried.clear();
      }
      text.remove_prefix(end + 1);
    }
    carried.append(text);
  }
  ::close(fd);
  // A file that ends in a line end leaves nothing carried, so no empty last line is reported.
  if (!carried.empty()) each(carried, offset, false);
}

void replaceWholeFile(const fs::path& file, const std::string& text) {
  int error = 0;
  if (!replaceWholeText(file.c_str(), text, error))
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

void replaceWholeFile(const fs::path& file, const TextProducer& produce) {
  constexpr std::size_t pieceSize = 1 << 20;
  int error = 0;
  const bool done = replaceWholeTextInPieces(
      file.c_str(),
      [&](const std::function<bool(std::string_view)>& write) {
        std::string buffer;
        bool written = true;
        produce([&](std::string_view piece) {
          buffer.append(piece);
          // After a failed write the producer still runs to its end, but its pieces are dropped
          // and the buffer is still emptied, so it does not grow.
          if (written && buffer.size() >= pieceSize) written = write(buffer);
          if (buffer.size() >= pieceSize) buffer.clear();
        });
        return written && write(buffer);
      },
      error);
  if (!done) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

bool fileHoldsText(const fs::path& file, const TextProducer& produce) {
  if (!fs::exists(file)) return false;
  constexpr std::size_t pieceSize = 1 << 20;
  const int fd = openForReading(file);
  std::string expected, block;
  bool same = true;
  // Reads as many bytes as are expected so far; a file that ends sooner leaves `got` short and
  // counts as different.
  const auto compare = [&] {
    block.resize(expected.size());
    std::size_t got = 0;
    while (got < expected.size()) {
      const std::size_t n = readSome(fd, block.data() + got, expected.size() - got, file);
      if (n == 0) break;
      got += n;
    }
    same = got == expected.size() && block.compare(0, got, expected) == 0;
    expected.clear();
  };
  produce([&](std::string_view piece) {
    if (!same) return;
    expected.append(piece);
    if (expected.size() >= pieceSize) compare();
  });
  if (same) compare();
  // The text may match and the file still go on: for the text "ab" and a file "abc" this read
  // returns 1 byte, so the answer is false.
  char extra = 0;
  if (same) same = readSome(fd, &extra, 1, file) == 0;
  ::close(fd);
  return same;
}

std::string digestOf(std::string_view text) {
  boost::uuids::detail::sha1 sha;
  sha.process_bytes(text.data(), text.size());
  boost::uuids::detail::sha1::digest_type digest;
  sha.get_digest(digest);
  std::string hex;
  char word[9];
  for (unsigned int part : digest) {
    // Padding with zeros keeps each word at eight digits (0x1f gives 0000001f), without which
    // different digests could read alike; the ninth char holds the terminator.
    std::snprintf(word, sizeof word, "%08x", part);
    hex += word;
  }
  return hex;
}
