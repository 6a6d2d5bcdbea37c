// worldsim-variables: writes the variable dictionary of the data file as
// markdown (docs/variables.md) to standard output or to the file named.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "data/variables.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 ||
                                 std::strcmp(argv[1], "--help") == 0))) {
    std::fputs("usage: worldsim-variables [FILE]\n"
               "Writes the variable dictionary of worldsim's data.csv as markdown to FILE\n"
               "(docs/variables.md in the source tree) or to standard output.\n",
               argc > 2 ? stderr : stdout);
    return argc > 2 ? 64 : 0;
  }
  const std::string text = variablesMarkdown();
  if (argc == 1) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "worldsim-variables: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
