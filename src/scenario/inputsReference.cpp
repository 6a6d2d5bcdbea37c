#include "scenario/inputsReference.h"

#include <string_view>

#include "model/countryRecord.h"

namespace {

std::string trailingBlanksRemoved(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Line `first` of a country's section in each of the seven: "first, next,
// ..., last".
std::string linesOfEveryCountry(InputSection section, int first) {
  const int lines = linesOf(section);
  return std::to_string(first) + ", " + std::to_string(first + lines) + ", ..., " +
         std::to_string(first + (countryCount - 1) * lines);
}

// Where a value of the section stands: the line in the file for the world,
// the line of each country's section otherwise.
std::string placeOf(InputSection section, int line) {
  const std::string file = fileOf(section);
  switch (section) {
    case InputSection::world: return file + " line " + std::to_string(line);
    case InputSection::country:
      return file + " line " + linesOfEveryCountry(section, linesOf(InputSection::world) + line);
    case InputSection::population: break;
  }
  return file + " line " + std::to_string(line) + " of the country's section (" +
         linesOfEveryCountry(section, line) + " when every section has seven lines)";
}

void appendTable(std::string& page, InputSection section, std::string_view prefix) {
  page += "| name | where | unit | range | role | what it does |\n|---|---|---|---|---|---|\n";
  for (const InputDefinition& d : inputsOf(section)) {
    page += "| `" + std::string(prefix) + d.name + "` | " + placeOf(section, d.line) + " | " +
            d.unit + " | " + describeRange(d) + " | " + roleText(d.use) + " | " + d.meaning + " |\n";
  }
}

}  // namespace

std::string roleText(const InputUse& use) {
  const std::string name = roleName(use.role);
  switch (use.role) {
    case InputRole::parameter:
    case InputRole::startingState: return name;
    case InputRole::setEachYear:
      return name + (use.lastYear == 0 ? " (every year)" : " (from the end of year " + std::to_string(use.lastYear) + ")");
    case InputRole::firstYears: break;
  }
  return name + (use.lastYear == 1 ? " (year 1)" : " (years 1-" + std::to_string(use.lastYear) + ")");
}

std::string listInputs(const std::vector<InputValue>& values) {
  std::string listing = "name\tvalue\tunit\trange\trole\n";
  const auto& inputs = namedInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const InputDefinition& d = *inputs[i].definition;
    std::string value = d.isText ? trailingBlanksRemoved(values[i].text)
                        : values[i].text.empty() ? "0" : values[i].text;
    listing += inputs[i].name + "\t" + value + "\t" + d.unit + "\t" + describeRange(d) + "\t" +
               roleText(d.use) + "\n";
  }
  return listing;
}

std::string inputsReference() {
  std::string page = R"(# Input files

[Back to the README](../README.md)

<!-- Generated from src/model/inputTable.cpp and src/scenario/inputsReference.cpp
     by `make inputs-doc`; do not edit. -->

## Running a world of your own

Put your `input.txt` and `inpop.txt` into a directory and name it with
`--in`; `--out` names the directory that receives the reports (created if
missing). Both default to the working directory:

```sh
mkdir myworld && cp my-input.txt myworld/input.txt && cp my-inpop.txt myworld/inpop.txt
build/worldsim --in myworld --out myworld/run1 > console.txt
```

Reports from an earlier run in the output directory are replaced. An
output directory other than `--in` that holds an `input.txt` or `inpop.txt`
of its own is refused (exit code 64): the reports would sit beside another
world's inputs. To change a few values without editing the files, see
[Scenarios](scenarios.md).

## The two files

Both files are plain text. Numbers are separated by blanks, tabs or line
ends (any character of code 32 or below); after the values a line needs, the
rest of the line is ignored, so you can write a comment after them. A line
may end with CR LF, LF or CR. A character of code 26 (Ctrl-Z) ends the file:
what follows it is not read. A value missing at the end of a file reads as 0
(with a warning on standard error). A file must be plain text without a
byte-order mark (one at the start is refused with 106, naming it), a regular
file or a symbolic link to one, and at most 64 MB.

- `input.txt`: eight lines of world values (productivity constants and
  output elasticities of the three sectors, the starting prices of services,
  industrial goods and the resource, the depreciation rate; lines 5 and 8
  are free text), then one six-line section per country in the order
  rich1, rich2, middle1, middle2, middle3, poor1, poor2: its name; technology,
  resource technology, human capital, resource reserve, resource experience
  and its exponent; wage and rent rate; service, industry and resource
  capital; education share, interest rate, environment capacity; a free
  text line.
- `inpop.txt`: one section per country in the same order: four free text
  lines; population, the share of the elderly who work and five fertility
  rates (ages 15-19, 20-29, 30-34, 35-39, 40-49); twelve death rates (ages 0,
  1-4, 5-14, 15-29, 30-39, 40-49, 50-59, 60-64, 65-69, 70-74, 75-79, 80+);
  eighteen age-structure shares (age 0, 1-4, fifteen five-year bands 5-9 to
  75-79, 80+), which may run over several lines.

The program checks the form of the numbers, not their sense: values the
model cannot work with stop the run with one of the arithmetic error numbers
(see [Error numbers](errors.md)). The yield of a unit of capital is summed
over 1 / (depreciation rate) years: past a million years (a rate below
1e-6) the rest of that sum is taken in closed form, so that a rate of 1e-12
with an interest rate near 0 still runs in about a second, and an interest
rate of 0 stops at once with 200.

## The names of the values

Every value of the two files has a name, used by `worldsim --set
NAME=VALUE`, `--scale NAME=FACTOR`, scenario files and `--list-inputs`,
which prints every name with its value in the world at hand. A name starts
with `world.` for the values of the whole world, and with the country's id
for those of one country: `rich1`, `rich2`, `middle1`, `middle2`, `middle3`,
`poor1`, `poor2` (the order of the sections in both files; the id does not
depend on the name written in the file). In a pattern `*` stands for any
text: `*.educationShare`, `poor*.interestRate`, `rich1.fertility.*`;
patterns stand for numbers only, never for a country's name. The resource
sector's values are named as the tables below name them
(`resourceProductivity`, `resourceCapital`); the spelling of the other two
sectors (`world.resource.productivity`, `rich1.resource.capital`, also for
the labour and capital exponents) names the same values.

Ranges are where a value makes sense; a change that leaves one gets a
warning on standard error and the run goes on as given. The eighteen age
shares of a country should add up to 1 within 1e-6. `(` and `)` exclude the
bound, `[` and `]` include it. "Where" gives the line of the value in its
file; on each line the values stand in the order of the table.

## Roles: which values can change in later years

A change can start in a later year (`--set poor1.educationShare=0.06@20`,
or `poor1.educationShare = 0.06 from 20` in a scenario file; see
[Scenarios](scenarios.md)). What that means depends on the value's role:

- **parameter**: the model reads it every year and does not change it
  itself (the one exception: from year 5 an `educationShare` below 0.055 is
  raised to 0.055 once the country's income per head reaches the rich
  leader's). These are the levers: a change from year 20 is in force from
  the first step of year 20 on, and the years 1 to 19 run as without it.
- **starting state**: the model starts from it and then evolves it (a
  capital stock, a technology, a price, a reviewed birth or death rate). A
  change in year 20 replaces the value the model has reached by then, at the
  start of year 20 (a shock), and the model goes on from there; changes.txt
  marks it as a shock. `technology` changes both goods sectors' technology,
  `humanCapital` that of all three sectors.
- **set by the model**: the model sets it itself at the end of every year
  (from the year shown), after the year's steps have read it: `rentRate`
  and `interestRate`. A change in a later year is the value those steps read
  in that year only, until the model sets its own again at the end of the
  year: a one-year shock (`--set poor1.interestRate=0.2@10` discounts
  poor1's investment decisions of year 10 at 0.2, and year 11 has the
  model's rate again). Before the model first sets it (`interestRate` in
  the years 2 to 5) a change holds until then. A path sets the value anew
  at the start of each of its years. changes.txt marks such a change as a
  shock.
- **first years only**: the model reads it only in the years shown and puts
  something of its own in its place afterwards; a change that starts or runs
  later is refused (exit code 64), since it would have no effect.

A change from year 1 (or without a year) is a change of the starting world,
whatever the role.

## World values (`input.txt` lines 1-8)

Lines 5 and 8 are free text.

)";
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
