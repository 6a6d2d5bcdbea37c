/*
 * Sorts the command line into help, misuse, standard output or a named file, and turns the result
 * of the write into the exit code.
 */
#include "reports/generatedPage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "reports/wholeFile.h"

namespace {

// The flush matters: fwrite may only fill the stream's buffer, so a full disk can show first
// there.
bool written(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int writeGeneratedPage(int argc, char** argv, const GeneratedPage& page, const std::string& text) {
  // Help counts only as the sole argument: `-h x` makes argc 3 and ends with 64.
  const bool help = argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help");
  if (argc > 2 || help) {
    std::FILE* stream = help ? stdout : stderr;
    std::fprintf(stream, "usage: %s [FILE]\nWrites %s to FILE (%s in the source tree) or to standard output.\n",
                 page.program, page.description, page.usualFile);
    if (!help) return 64;
    // Pushes out the buffered usage text, so that its failure gives 1.
    return written(stdout, "") ? 0 : 1;
  }
  if (argc < 2) {
    if (written(stdout, text)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", page.program, std::strerror(errno));
    return 1;
  }
  int error = 0;
  if (writeWholeText(argv[1], text, error)) return 0;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", page.program, argv[1], std::strerror(error));
  return 1;
}
