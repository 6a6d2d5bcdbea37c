#include "scenario/inputsReference.h"

#include <string_view>

namespace {

std::string trailingBlanksRemoved(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Where a value of the section stands: the line in the file for the world,
// the line of each country's section otherwise.
std::string placeOf(InputSection section, int line) {
  const std::string file = fileOf(section);
  switch (section) {
    case InputSection::world: return file + " line " + std::to_string(line);
    case InputSection::country: {
      const int first = linesOf(InputSection::world) + line;
      return file + " line " + std::to_string(first) + ", " + std::to_string(first + 6) + ", ..., " +
             std::to_string(first + 36);
    }
    case InputSection::population: break;
  }
  return file + " line " + std::to_string(line) + " of the country's section (" +
         std::to_string(line) + ", " + std::to_string(line + 7) + ", ..., " +
         std::to_string(line + 42) + " when every section has seven lines)";
}

void appendTable(std::string& page, InputSection section, std::string_view prefix) {
  page += "| name | where | unit | range | what it does |\n|---|---|---|---|---|\n";
  for (const InputDefinition& d : inputsOf(section)) {
    page += "| `" + std::string(prefix) + d.name + "` | " + placeOf(section, d.line) + " | " +
            d.unit + " | " + describeRange(d) + " | " + d.meaning + " |\n";
  }
}

}  // namespace

std::string listInputs(const std::vector<InputValue>& values) {
  std::string listing = "name\tvalue\tunit\trange\n";
  const auto& inputs = namedInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const InputDefinition& d = *inputs[i].definition;
    std::string value = d.isText ? trailingBlanksRemoved(values[i].text)
                        : values[i].text.empty() ? "0" : values[i].text;
    listing += inputs[i].name + "\t" + value + "\t" + d.unit + "\t" + describeRange(d) + "\n";
  }
  return listing;
}

std::string inputsReference() {
  std::string page =
      "# The input values\n\n"
      "<!-- Generated from src/model/inputTable.cpp by `make inputs-doc`; do not edit. -->\n\n"
      "Every value of `input.txt` and `inpop.txt` has a name. The names are used by\n"
      "`worldsim --set NAME=VALUE`, `--scale NAME=FACTOR`, scenario files and\n"
      "`--list-inputs`, which prints every name with its value in the world at hand.\n"
      "A name starts with `world.` for the values of the whole world, and with the\n"
      "country's id for those of one country: `rich1`, `rich2`, `middle1`, `middle2`,\n"
      "`middle3`, `poor1`, `poor2` (the order of the sections in both files; the id\n"
      "does not depend on the name written in the file). In a pattern `*` stands for\n"
      "any text: `*.educationShare`, `poor*.interestRate`, `rich1.fertility.*`;\n"
      "patterns stand for numbers only, never for a country's name.\n\n"
      "Ranges are where a value makes sense; a change that leaves one gets a warning\n"
      "on standard error and the run goes on as given. The eighteen age shares of a\n"
      "country should add up to 1 within 1e-6. `(` and `)` exclude the bound, `[` and\n"
      "`]` include it. \"Where\" gives the line of the value in its file; on each line\n"
      "the values stand in the order of the table, and text after them is ignored.\n\n"
      "## World values (`input.txt` lines 1-8)\n\n"
      "Lines 5 and 8 are free text.\n\n";
  appendTable(page, InputSection::world, "world.");
  page +=
      "\n## Country values (`input.txt`, six lines for each country)\n\n"
      "`rich1` has lines 9-14, `rich2` 15-20, and so on to `poor2` at 45-50; the\n"
      "sixth line of each section is free text. Write `COUNTRY` as one of the ids.\n\n";
  appendTable(page, InputSection::country, "COUNTRY.");
  page +=
      "\n## Population values (`inpop.txt`, seven lines for each country)\n\n"
      "The first four lines of each section are free text; the eighteen age shares\n"
      "may run on over further lines, and the next section starts on the line after\n"
      "the last share.\n\n";
  appendTable(page, InputSection::population, "COUNTRY.");
  return page;
}
