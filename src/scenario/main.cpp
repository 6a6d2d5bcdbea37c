// worldsim-inputs-doc: writes the reference page of the input values
// (docs/inputs.md) to the file named, or to standard output.

#include <cstdio>
#include <fstream>

#include "scenario/inputsReference.h"

int main(int argc, char** argv) {
  const std::string page = inputsReference();
  if (argc < 2) {
    std::fputs(page.c_str(), stdout);
    return 0;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "worldsim-inputs-doc: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
