// worldsim-variables: writes the variable dictionary of the data file as
// markdown (docs/variables.md) to standard output or to the file named.

#include "data/variables.h"
#include "reports/generatedPage.h"

int main(int argc, char** argv) {
  return writeGeneratedPage(
      argc, argv,
      {"worldsim-variables", "the variable dictionary of worldsim's data.csv as markdown", "docs/variables.md"},
      variablesMarkdown());
}
