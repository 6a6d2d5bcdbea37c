// The command line of a program that writes one generated page of the
// documentation: `PROGRAM [FILE]`, the page to FILE or to standard output.
#pragma once

#include <string>

struct GeneratedPage {
  const char* program;      // for messages: "worldsim-variables"
  const char* description;  // what the page holds, for --help
  const char* usualFile;    // where the source tree keeps it: "docs/variables.md"
};

// Writes `text` as `page` to the file the command line names, or to
// standard output when it names none; -h or --help prints the usage.
// Returns the exit code: 0 written, 1 the write failed (said on standard
// error), 64 more than one argument.
int writeGeneratedPage(int argc, char** argv, const GeneratedPage& page, const std::string& text);
