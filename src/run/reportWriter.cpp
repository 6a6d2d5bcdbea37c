/*
 * Turns the moments of a run into report lines and console lines. The run calls observe with a
 * moment, the model state and a country; observe writes the yearly tables itself and passes
 * start-up, investment and population moments to a helper for each group. Several report lines are
 * built over many calls: country moments append blocks, and a later moment ends the line, so the
 * moments must arrive in the order of the year. The state is only read, and the files belong to
 * the caller.
 */
#include "run/reportWriter.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "population/vitalRates.h"
#include "reports/console.h"
#include "reports/fieldWriter.h"
#include "reports/yearlyTables.h"

using namespace reportLayout;

namespace {

// Numbers in country order 1..7. rich2 and middle3 are the last of their groups, so they serve as
// upper bounds when a file is chosen by group.
constexpr int rich2 = 2, middle3 = 5, poor1 = 6, poor2 = 7;

// Indexed by country number, which starts at 1; the empty first entry fills place 0.
const char* const confirmationLines[] = {
    "",
    "*************** rich1 country data read in ***********",
    "*************** rich2 country data read in ***********",
    "**************** middle1 country data read in *********",
    "**************** middle2 country data read in *********",
    "**************** middle3 country data read in *********",
    "**************** poor1 country data read in ***********",
    "**************** poor2 country data read in ***********",
};

// Tests the groups from the lowest number up: country 4 fails the first test, passes the second
// and goes to the middle countries' file; 6 and 7 fall through to the last.
ReportFile& investmentFileOf(RunFiles& files, int k) {
  if (k <= rich2) return files.investRFile;
  if (k <= middle3) return files.investMFile;
  return files.investPFile;
}

// "~~~##", the research trial amount (width 10, 6 decimals), "^^^", the
// pass (width 10), "$$$  ", the year and "@@@@@@@@@@@@@@@".
void writePassLine(Console& console, int year, double researchTrial, int pass) {
  if (console.silent) return;
  // Besides the real number, the line needs 28 characters of fixed text and at most 11 each for
  // pass and year, 50 in all, which fits the extra 64. A longer marker text must be counted
  // against this.
  char line[realTextCapacity + 64];
  char* end = line;
  end = std::copy_n("~~~##", 5, end);
  end += formatRealInto(end, researchTrial, 10, 6);
  end = std::copy_n("^^^", 3, end);
  char number[16];
  char* numberEnd = std::to_chars(number, number + sizeof number, pass).ptr;
  const auto digits = static_cast<size_t>(numberEnd - number);
  // Right-aligns the pass in ten places: pass 3 gets nine blanks before it. The test keeps the
  // unsigned subtraction from wrapping round if the number were longer.
  end = std::fill_n(end, digits < 10 ? 10 - digits : 0, ' ');
  end = std::copy(number, numberEnd, end);
  end = std::copy_n("$$$  ", 5, end);
  end = std::to_chars(end, end + 16, year).ptr;
  end = std::copy_n("@@@@@@@@@@@@@@@", 15, end);
  consoleLine(console, std::string_view(line, static_cast<size_t>(end - line)));
}

// Puts the seven countries on one line, each block mixing the terms kept for the reports with
// values from the country's own record.
void writeWelfareLine(ReportFile& file, const ModelState& s) {
  for (int k = 1; k <= countryCount; ++k) {
    const CountryRecord& x = s.countries[k];
    const WelfareTerms& terms = s.reported.welfareTerms[k];
    writeFields(file, welfareFields,
                {terms.worldPollution, x.welfarePollution, x.environmentQuality,
                 terms.environmentWeight, terms.consumptionPerHead, terms.consumptionWeight,
                 x.welfare});
  }
  endLine(file);
}

// The investors' shares, the placements in the poor countries, then their
// foreign shares and capitals.
void writeFdiLine(ReportFile& file, const ModelState& s) {
  const FdiAccount& account = s.fdiAccount;
  // Written one by one because the shares cover countries 1..5, the rich and middle ones, and
  // place 0 is unused.
  for (int k = 1; k <= 5; ++k) writeFields(file, fdiSourceFields, {account.sourceShare[k]});
  // The inflow arrays are read at 1 and 2, unlike the country records below, which keep the poor
  // countries at 6 and 7.
  for (int j = 1; j <= 2; ++j) {
    writeFields(file, fdiInflowFields,
                {account.serviceInflow[j], account.industryInflow[j], account.resourceInflow[j]});
  }
  for (int k : {poor1, poor2}) {
    const CountryRecord& p = s.countries[k];
    writeFields(file, fdiCapitalFields,
                {p.service.foreignShare, p.industry.foreignShare, p.resourceForeignShare,
                 p.service.capital, p.industry.capital, p.resourceCapital});
  }
  endLine(file);
}

void writeFlowLine(ReportFile& file, const ModelState& s, int origin) {
  for (int k = 1; k <= countryCount; ++k) {
    // Both age groups are added into one field per destination: 30 emigrants aged 20 to 29 and 12
    // aged 30 to 34 give 42. The layouts count from 0 and the countries from 1, hence k - 1.
    writeField(file, flowFields[k - 1], s.flow20to29[origin][k] + s.flow30to34[origin][k]);
  }
  endLine(file);
}

}  // namespace

// Chooses by moment alone. `country` is used only where a moment concerns a single country; the
// tables of the whole world ignore it. A moment handled by a helper must be listed both here and
// in that helper, or nothing is written for it.
void ReportWriter::observe(RunMoment moment, const ModelState& s, int country) {
  RunFiles& f = files_;
  switch (moment) {
    case RunMoment::worldValuesRead:
    case RunMoment::countryNameRead:
    case RunMoment::countryDataRead:
    case RunMoment::populationNameRead:
      writeStartUpLine(moment, s, country);
      break;
    case RunMoment::pricesReport:
      writePricesReport(s.year, f.pricesFile, s.countries);
      if (!f.console.silent) consoleLine(f.console, "$$$$$$$$$$$$$$$$$$" + std::to_string(s.year));
      break;
    case RunMoment::stocksEntry:
    case RunMoment::planningPass:
    case RunMoment::planningPassesDone:
    case RunMoment::countryPlanned:
    case RunMoment::investmentReports:
      writeInvestmentLines(moment, s, country);
      break;
    case RunMoment::welfareReport:
      writeWelfareLine(f.welfareFile, s);
      break;
    case RunMoment::marketReport:
      writeMarketReport(s.year, f.supDmndFile, s.balances, s.prices);
      break;
    case RunMoment::gdpReport:
      writeGdpReport(s.year, f.gdpFile, s.countries);
      break;
    case RunMoment::fdiReport:
      writeFdiLine(f.fdiFile, s);
      break;
    case RunMoment::populationYear:
    case RunMoment::populationReport:
    case RunMoment::reviewGrowthsTaken:
    case RunMoment::reviewRatesMoved:
    case RunMoment::vitalRatesReview:
    case RunMoment::countryEmigration:
    case RunMoment::emigrationRates:
    case RunMoment::countryMigrationFlows:
    case RunMoment::migrationFlows:
    case RunMoment::immigrantsSettled:
      writePopulationLines(moment, s, country);
      break;
    case RunMoment::startUp:
    case RunMoment::yearEnd:  // the run hands the console on after every observer
      break;
  }
}

void ReportWriter::writeStartUpLine(RunMoment moment, const ModelState& s, int country) {
  // These moments write to the console and to no report, so a silent console ends the work before
  // any text is built.
  if (files_.console.silent) return;
  switch (moment) {
    case RunMoment::worldValuesRead:
      consoleLine(files_.console, "******** Initial values read in ***********");
      break;
    case RunMoment::countryNameRead:
      consoleLine(files_.console, "!!!&&!!!" + s.countries[country].name);
      break;
    case RunMoment::countryDataRead:
      consoleLine(files_.console, confirmationLines[country]);
      break;
    case RunMoment::populationNameRead:
      consoleLine(files_.console, "%%%%%%%%%" + s.countries[country].name);
      break;
    default:
      break;
  }
}

// Each planned country adds one block to its group's file without ending the line. The
// investmentReports moment must therefore follow the last country of the year, or the blocks of
// two years would run together.
void ReportWriter::writeInvestmentLines(RunMoment moment, const ModelState& s, int country) {
  RunFiles& f = files_;
  switch (moment) {
    case RunMoment::stocksEntry:
      writeStocksEntry(f.stocksFile, s.countries[country]);
      break;
    case RunMoment::planningPass:
      writePassLine(f.console, s.year, s.planner.researchTrial, s.planner.pass);
      break;
    case RunMoment::planningPassesDone:
      consoleLine(f.console, s.countries[country].name);
      break;
    case RunMoment::countryPlanned: {
      const CountryRecord& x = s.countries[country];
      // The last field is savings divided by real GDP: savings of 20 with a real GDP of 80 give
      // 0.25.
      writeFields(investmentFileOf(f, country), investmentFields,
                  {x.serviceInvestment, x.industryInvestment, x.resourceInvestment,
                   x.educationInvestment, x.explorationSpending, x.researchSpending,
                   x.abatementSpending, x.savings, x.savings / x.realGdp});
      break;
    }
    case RunMoment::investmentReports:
      endLine(f.investRFile);
      endLine(f.investMFile);
      endLine(f.investPFile);
      // The stocks line is ended here too, since its entries are also written country by country.
      endLine(f.stocksFile);
      break;
    default:
      break;
  }
}

// Writes to three files: the population table, the vital rates and the migrants. Moments that
// observe passes on but that have no case here, such as emigrationRates, reach the default and
// write nothing.
void ReportWriter::writePopulationLines(RunMoment moment, const ModelState& s, int country) {
  ReportFile& migrants = files_.migrantsFile;
  switch (moment) {
    case RunMoment::populationYear:
      writeInteger(migrants, s.year);
      endLine(migrants);
      break;
    case RunMoment::populationReport:
      writePopulationReport(s.year, files_.popDataFile, s.countries);
      break;
    // The name goes on a line of its own, before the year and the fertility that reviewRatesMoved
    // writes for the same file.
    case RunMoment::reviewGrowthsTaken:
      writeText(files_.popratesFile, s.countries[country].name);
      endLine(files_.popratesFile);
      break;
    case RunMoment::reviewRatesMoved:
      writeInteger(files_.popratesFile, s.year);
      endLine(files_.popratesFile);
      writeFields(files_.popratesFile, fertilityFields, {totalFertility(s.countries[country])});
      endLine(files_.popratesFile);
      break;
    case RunMoment::countryEmigration:
      writeText(migrants, emigrationSegments[0].text);
      writeFields(migrants, emigrationFields,
                  {s.reported.unflooredEmigrationRate[country], s.reported.relativeWage[country]});
      endLine(migrants);
      break;
    case RunMoment::countryMigrationFlows:
      writeFlowLine(migrants, s, country);
      break;
    case RunMoment::immigrantsSettled:
      // The other cases end their own migrants lines, so this adds an empty line that sets the
      // year's block apart.
      endLine(migrants);
      break;
    default:
      break;
  }
}
