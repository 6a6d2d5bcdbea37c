// docs/variables.md, made from the dictionary.
#include <sstream>
#include <vector>

#include "data/variables.h"

namespace {

std::string_view scopeText(VariableScope scope) {
  switch (scope) {
    case VariableScope::world: return "world";
    case VariableScope::countries: return "all seven";
    case VariableScope::investors: return "rich1 .. middle3";
    case VariableScope::poor: return "poor1, poor2";
    case VariableScope::emigration: return "middle1 .. poor2, from year 5";
  }
  return "";
}

std::string_view momentText(RunMoment moment) {
  switch (moment) {
    case RunMoment::worldValuesRead:
    case RunMoment::countryNameRead:
    case RunMoment::countryDataRead:
    case RunMoment::populationNameRead:
    case RunMoment::startUp: return "start";
    case RunMoment::pricesReport: return "labour market";
    case RunMoment::stocksEntry:
    case RunMoment::planningPass:
    case RunMoment::planningPassesDone:
    case RunMoment::countryPlanned:
    case RunMoment::investmentReports: return "investment";
    case RunMoment::welfareReport: return "welfare";
    case RunMoment::marketReport:
    case RunMoment::gdpReport: return "world market";
    case RunMoment::fdiReport: return "year end";
    case RunMoment::populationYear:
    case RunMoment::populationReport: return "demography";
    case RunMoment::reviewGrowthsTaken:
    case RunMoment::reviewRatesMoved:
    case RunMoment::vitalRatesReview: return "review";
    case RunMoment::countryEmigration:
    case RunMoment::emigrationRates:
    case RunMoment::countryMigrationFlows:
    case RunMoment::migrationFlows:
    case RunMoment::immigrantsSettled: return "migration";
    case RunMoment::yearEnd: return "year end";
  }
  return "";
}

const char* const introduction = R"(# Variables of the data file

<!-- Generated from src/data/variables.cpp by `make variables-doc`; do not edit by hand. -->

`worldsim --data` writes `data.csv` beside the reports: one row per year, country and
variable, `year,country,variable,value`, every value at full precision (the shortest
decimal text that reads back to the same double). `country` is `rich1` .. `poor2`, or
`world` for a world value. `countries.csv` gives each id the name read from `input.txt`
and its income group (`id,name,incomeGroup`). [Loading the file](data-file.md) shows how
to read it in Python and R.

A variable has a row only for the countries it exists for (column *countries*). Each
value is taken at one moment of the year (column *taken*), the moment the report that
holds it (column *report*) takes it, so that rounded as the report rounds it, it is the
report's text:

- *labour market*: after this year's labour market, production and national accounts
  (`prices.txt`);
- *investment*: after this year's saving and depreciation, when each country's
  investment is decided (`stocks.txt`, `investR.txt`, `investM.txt`, `investP.txt`);
  stocks are after this year's depreciation and before this year's investment;
- *welfare*: after pollution and welfare (`welfare.txt`);
- *world market*: after the world market is added up, before the prices move for next
  year (`sup_dmnd.txt`, `gdp.txt`);
- *year end*: after capital accumulation and foreign investment (`FDI.txt`);
- *demography*: after the year's births, deaths and ageing, before migration
  (`pop_data.txt`);
- *review*: after the five-year review of the vital rates, years 5, 10, ..., 100
  (`poprates.txt`);
- *migration*: this year's emigration (`migrants.txt`), from year 5 on.

Names are those of the model's records, as the input names of [inputs.md](inputs.md)
use them: a name that is also an input's is the same record field, in the same unit (the
input gives its value at the start, the data file its value in each year). A goods
sector's fields carry its name (`service.output`, `industry.capital`); the resource
sector's and the country's fields are plain (`resourceOutput`, `humanCapital`). Two
moments of one stock have two names: `service.capital` when the year's investment is
decided, `service.capitalAtYearEnd` after it.

Money is the model's currency: at current world prices, or at the base prices real GDP
is valued at where the unit says so.

Column *step* names the steps of the yearly cycle that compute the value, as [the
model, step by step](model.md) numbers them; "the year before" marks a value the data
file shows in the year after the one that computed it.

A variable of the countries marked *+ world total* is an amount whose sum over the
countries means something (persons, capital, money, goods, pollution): an outcome may
name its `world` total ([outcomes.md](outcomes.md)).

| variable | unit | countries | step | taken | report | meaning |
|---|---|---|---|---|---|---|
)";

}  // namespace

std::string reportFilesOf(const FieldLayout& field) {
  std::string files;
  for (const ReportLayout& report : reportLayouts) {
    bool holds = false;
    for (const LineGroup& group : report.period) {
      for (const LineLayout& line : group.lines) {
        for (const SegmentLayout& segment : line.segments) {
          for (const FieldLayout& candidate : segment.fields) {
            holds = holds || &candidate == &field;
          }
        }
      }
    }
    if (holds) {
      if (!files.empty()) files += ", ";
      files += report.fileName;
    }
  }
  return files;
}

// The optional sets, each as one row: its first, second and last names.
void writeOptionalSets(std::ostringstream& out) {
  out << R"(
## Optional sets: the population by age

The model keeps every country's population by single year of age, 0 to 79
and 80 and over. `worldsim --data --ages single` adds the persons of each
single year to `data.csv`, `--ages five-year` those of each five-year band;
in Python, `worldsim.run(world, ages="single")` or `ages="five-year"`. Both
are off by default. They are taken when `population` is, after the year's
births, deaths and ageing and before migration, so that they add up to it
(to rounding);
pyramids and dependency ratios can be drawn from them.

| `--ages` | variables | unit | countries | step | taken | meaning |
|---|---|---|---|---|---|---|
)";
  for (AgeSet set : {AgeSet::singleYears, AgeSet::fiveYearBands}) {
    std::vector<const Variable*> members;
    for (const Variable& variable : variables()) {
      if (variable.set == set) members.push_back(&variable);
    }
    const Variable& first = *members.front();
    out << "| `" << ageSetWord(set) << "` | `" << first.name << "`, `" << members[1]->name
        << "` .. `" << members.back()->name << "` (" << members.size() << ") | " << first.unit
        << " | " << scopeText(first.scope) << " | " << first.steps << " | " << momentText(first.moment) << " | "
        << (set == AgeSet::singleYears ? "persons of each single year of age, the last 80 and over"
                                       : "persons of each five-year band of age, the last 80 and over")
        << " |\n";
  }
}

std::string variablesMarkdown() {
  std::ostringstream out;
  out << introduction;
  size_t standard = 0;
  for (const Variable& variable : variables()) {
    if (variable.set != AgeSet::none) continue;
    ++standard;
    out << "| `" << variable.name << "` | " << variable.unit << " | " << scopeText(variable.scope)
        << (variable.scope != VariableScope::world && hasWorldTotal(variable) ? " + world total" : "")
        << " | " << variable.steps << " | " << momentText(variable.moment) << " | ";
    if (variable.reportColumn != nullptr) {
      out << reportFilesOf(*variable.reportColumn) << " `" << variable.reportColumn->variable
          << "`";
    }
    out << " | " << variable.meaning << " |\n";
  }
  out << "\n" << standard << " variables.\n";
  writeOptionalSets(out);
  return out.str();
}

std::string_view scopeDescription(VariableScope scope) { return scopeText(scope); }

std::string_view momentDescription(RunMoment moment) { return momentText(moment); }
