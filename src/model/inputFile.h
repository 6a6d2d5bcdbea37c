// An input file held in memory and read as a stream of number tokens and
// lines. Tokens are runs of characters above code 32; every character of code
// 32 or below separates them. A carriage return, a line feed, or CR LF ends a
// line; a character of code 26 ends the file.
#pragma once

#include <string>

struct InputFile {
  std::string name;      // file name, for messages
  std::string content;   // the whole file
  size_t position = 0;   // next character to read
  int line = 1;          // line number of `position`, from 1
  bool warnedAtEnd = false;  // the "read beyond the end" warning has been given
};
