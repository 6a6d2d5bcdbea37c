/*
 * Loads a whole input file into memory, then hands it out piece by piece from one cursor.
 * loadInputFile must come first; readNumber, skipLine and readName then share `position` and
 * `line`, each going on where the last one stopped. readNumber crosses line ends while looking for
 * a token but stops right behind it, so a caller that wants the next line must call skipLine.
 * Faults stop the run with the file named in the message; running out of data does not, it gives
 * zeros or blanks.
 */
#include "model/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "model/numberText.h"
#include "model/runError.h"

namespace {

constexpr char endOfFileMark = 26;
// What some editors put at the start of a UTF-8 text file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A mark of code 26 is never stepped over, so once it is reached the file stays at its end,
// whatever bytes follow.
bool atEnd(const InputFile& file) {
  return file.position >= file.content.size() ||
         file.content[file.position] == endOfFileMark;
}

// Looks at the character at `position` without a bounds check, so callers test atEnd first.
bool atLineEnd(const InputFile& file) {
  char c = file.content[file.position];
  return c == '\r' || c == '\n';
}

// Takes the line end at `position` (CR, LF, or CR LF as one).
void takeLineEnd(InputFile& file) {
  // CR LF must count once, or `line` in the messages would run ahead: two empty lines ended by CR
  // LF add 2, not 4.
  if (file.content[file.position] == '\r' && file.position + 1 < file.content.size() &&
      file.content[file.position + 1] == '\n') {
    ++file.position;
  }
  ++file.position;
  ++file.line;
}

// The cast matters where char is signed: byte 0xEF would be negative there and pass for a
// separator, so readNumber would miss a byte-order mark.
bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string wherePrefix(const InputFile& file, int64_t line) {
  return file.name + " line " + std::to_string(line) + ": ";
}

// Converts a validated token; a number beyond the range of a double is
// reported here as such and not as a trap inside the conversion.
double convertToken(const InputFile& file, int64_t line, const std::string& token) {
  const double value = numberTokenValue(token);
  if (std::isinf(value)) {
    raiseRunError(floatingOverflow,
                  wherePrefix(file, line) + "\"" + token + "\" is too large for a real number");
  }
  return value;
}

[[noreturn]] void refuseInput(const std::string& path, int number, const std::string& why) {
  raiseRunError(number, "cannot read " + path + ": " + why);
}

}  // namespace

const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

void loadInputFile(const std::string& path, InputFile& file) {
  file = InputFile{};
  file.name = path;
  // Without blocking, so that a FIFO is refused instead of waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    const int failure = errno;
    raiseRunError(errorNumberForOpen(failure, false), "cannot open " + path + ": " + std::strerror(failure));
  }
  struct stat status {};
  // Asks about the open descriptor, not the path, so the file checked is the very one that is
  // read.
  if (::fstat(descriptor, &status) != 0) {
    // Saved before close, which may set errno itself.
    const int failure = errno;
    ::close(descriptor);
    refuseInput(path, readFault, std::strerror(failure));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    refuseInput(path, accessDenied, std::string("it is ") + fileKind(status.st_mode) +
                                        " (an input must be a regular file)");
  }
  const auto tooLarge = [&] {
    ::close(descriptor);
    refuseInput(path, accessDenied,
                "it is larger than 64 MB (an input file of a world is a few KB)");
  };
  // Tested before the reserve, so a huge file costs no memory. A file of exactly 67108864 bytes
  // still passes.
  if (static_cast<uintmax_t>(status.st_size) > largestInputFile) tooLarge();
  file.content.reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      ::close(descriptor);
      refuseInput(path, readFault, std::strerror(failure));
    }
    if (file.content.size() + static_cast<size_t>(count) > largestInputFile) tooLarge();  // it grew
    file.content.append(buffer, static_cast<size_t>(count));
  }
  if (::close(descriptor) != 0) refuseInput(path, readFault, std::strerror(errno));
}

double readNumber(InputFile& file, size_t* tokenStart) {
  while (!atEnd(file) && isSeparator(file.content[file.position])) {
    if (atLineEnd(file)) {
      takeLineEnd(file);
    } else {
      ++file.position;
    }
  }
  if (atEnd(file)) {
    if (!file.warnedAtEnd) {
      file.warnedAtEnd = true;
      std::fprintf(stderr, "Warning: %s ends before all its values were read; the missing values read as 0\n",
                   file.name.c_str());
    }
    if (tokenStart != nullptr) *tokenStart = std::string::npos;
    return 0.0;
  }
  size_t start = file.position;
  if (tokenStart != nullptr) *tokenStart = start;
  // Code 26 counts as a separator too, so a token also ends at the end mark.
  while (file.position < file.content.size() && !isSeparator(file.content[file.position])) {
    ++file.position;
  }
  std::string token = file.content.substr(start, file.position - start);
  // Comes before the number test so that the message names the mark, which most editors do not
  // show, instead of just refusing the token.
  if (token.starts_with(byteOrderMark)) {
    raiseRunError(invalidNumericFormat,
                  wherePrefix(file, file.line) +
                      (start == 0 ? "the file starts with" : "a number is preceded by") +
                      " a byte-order mark (bytes EF BB BF); save it as plain text without one");
  }
  if (token.size() > longestNumberToken) {
    raiseRunError(invalidNumericFormat,
                  wherePrefix(file, file.line) + "\"" + token.substr(0, longestNumberToken) +
                      "...\" is longer than 64 characters");
  }
  if (!isNumberToken(token)) {
    raiseRunError(invalidNumericFormat,
                  wherePrefix(file, file.line) + "\"" + token + "\" is not a number");
  }
  return convertToken(file, file.line, token);
}

void skipLine(InputFile& file) {
  while (!atEnd(file)) {
    if (atLineEnd(file)) {
      takeLineEnd(file);
      return;
    }
    ++file.position;
  }
}

std::string readName(InputFile& file) {
  // Starting from ten blanks and filling at most elements 0..8 keeps the tenth blank; a tenth
  // character on the line stays unread until skipLine passes it.
  std::string name(10, ' ');
  // The characters stop at nine, at the line end or at the end of the file.
  for (size_t taken = 0; taken < longestCountryName && !atEnd(file) && !atLineEnd(file); ++taken) {
    name[taken] = file.content[file.position];
    ++file.position;
  }
  return name;
}
