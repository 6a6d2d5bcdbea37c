// An input file held in memory and read as a stream of number tokens and
// lines. Tokens are runs of characters above code 32; every character of code
// 32 or below separates them. A carriage return, a line feed, or CR LF ends a
// line; a character of code 26 ends the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/numberText.h"

struct InputFile {
  std::string name;      // file name, for messages
  std::string content;   // the whole file
  size_t position = 0;   // next character to read
  int64_t line = 1;      // line number of `position`, from 1
  bool warnedAtEnd = false;  // the "read beyond the end" warning has been given
};

// An input is a few KB; a larger file than this is not one.
inline constexpr size_t largestInputFile = size_t{64} << 20;

// What a file of mode `mode` that is not a regular one is, for messages: "a
// directory", "a FIFO", "a device", "a socket", else "not a regular file".
const char* fileKind(mode_t mode);

// Reads the whole file `path` into `file` and starts reading at its first
// character. It may be a symbolic link to a regular file. Stops the run with
// 2 when the file does not exist, 3 when a directory on its path does not,
// 4 when too many files are open, 5 when it may not be read, is not a
// regular file (a directory, a FIFO, a device) or is larger than
// largestInputFile, and 100 when reading or closing it fails otherwise.
void loadInputFile(const std::string& path, InputFile& file);

// The longest number token that is read.
constexpr size_t longestNumberToken = 64;

// The next number token (see isNumberToken; at most 64 characters).
// Anything else stops the run with 106 (a byte-order mark before the token
// is named as such), a number beyond the range of a double with 205. Beyond the end of the file the value is 0; the first time that
// happens a warning naming the file goes to standard error. `tokenStart`, when
// given, receives where the token begins in `content` (npos beyond the end);
// it ends at `position`.
double readNumber(InputFile& file, size_t* tokenStart = nullptr);

// Skips the rest of the current line and its line end; does nothing at the
// end of the file.
void skipLine(InputFile& file);

// The most characters of a country's name that the input gives.
inline constexpr size_t longestCountryName = 9;

// A country name of ten characters: up to nine characters of the current
// line, taken as they stand (blanks included), then blanks; the tenth is
// always blank. Stops before the line end, which is left to skipLine; an
// empty line gives ten blanks. The characters taken are those from
// `position` before the call to `position` after it.
std::string readName(InputFile& file);
