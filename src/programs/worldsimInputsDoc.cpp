// worldsim-inputs-doc: writes the reference page of the input values
// (docs/inputs.md) to the file named, or to standard output.

#include "reports/generatedPage.h"
#include "scenario/inputsReference.h"

int main(int argc, char** argv) {
  return writeGeneratedPage(argc, argv,
                            {"worldsim-inputs-doc", "the reference page of worldsim's input values", "docs/inputs.md"},
                            inputsReference());
}
