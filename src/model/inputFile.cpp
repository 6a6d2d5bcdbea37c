#include "model/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "model/runError.h"

namespace {

constexpr char endOfFileMark = 26;

bool atEnd(const InputFile& file) {
  return file.position >= file.content.size() ||
         file.content[file.position] == endOfFileMark;
}

bool atLineEnd(const InputFile& file) {
  char c = file.content[file.position];
  return c == '\r' || c == '\n';
}

// Takes the line end at `position` (CR, LF, or CR LF as one).
void takeLineEnd(InputFile& file) {
  if (file.content[file.position] == '\r' && file.position + 1 < file.content.size() &&
      file.content[file.position + 1] == '\n') {
    ++file.position;
  }
  ++file.position;
  ++file.line;
}

bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t countDigits(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && isDigit(text[i])) {
    ++i;
  }
  return i - start;
}

}  // namespace

bool isNumberToken(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  size_t digits = countDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += countDigits(text, i);
  }
  if (digits == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (countDigits(text, i) == 0) {
      return false;
    }
  }
  return i == text.size();
}

namespace {

std::string wherePrefix(const InputFile& file, int line) {
  return file.name + " line " + std::to_string(line) + ": ";
}

// Converts a validated token. The conversion runs with floating-point traps
// held off, so that a number beyond the range of a double is reported here
// as such and not as a trap inside the library.
double convertToken(const InputFile& file, int line, const std::string& token) {
  std::fenv_t savedEnvironment;
  std::feholdexcept(&savedEnvironment);
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(token.c_str(), &end);
  bool tooLarge = errno == ERANGE && std::isinf(value);
  std::fesetenv(&savedEnvironment);
  if (tooLarge) {
    raiseRunError(floatingOverflow,
                  wherePrefix(file, line) + "\"" + token + "\" is too large for a real number");
  }
  return value;
}

}  // namespace

void loadInputFile(const std::string& path, InputFile& file) {
  file = InputFile{};
  file.name = path;
  int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) {
    int failure = errno;
    int number = readFault;
    if (failure == ENOENT) {
      number = fileNotFound;
    } else if (failure == ENOTDIR) {
      number = pathNotFound;
    } else if (failure == EACCES || failure == EPERM) {
      number = accessDenied;
    }
    raiseRunError(number, "cannot open " + path + ": " + std::strerror(failure));
  }
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    raiseRunError(accessDenied, "cannot read " + path + ": it is a directory");
  }
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) {
      break;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      int failure = errno;
      ::close(descriptor);
      raiseRunError(readFault, "cannot read " + path + ": " + std::strerror(failure));
    }
    file.content.append(buffer, static_cast<size_t>(count));
  }
  ::close(descriptor);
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
  while (file.position < file.content.size() && !isSeparator(file.content[file.position])) {
    ++file.position;
  }
  std::string token = file.content.substr(start, file.position - start);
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
  std::string name(10, ' ');
  // The characters stop at nine, at the line end or at the end of the file.
  for (size_t taken = 0; taken < 9 && !atEnd(file) && !atLineEnd(file); ++taken) {
    name[taken] = file.content[file.position];
    ++file.position;
  }
  return name;
}
