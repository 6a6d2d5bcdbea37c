/*
 * Checks how the sections of an input are turned into world values, country records and population
 * cohorts. The readers share one InputFile and leave it at the start of the next section, so the
 * tests read on from there to prove that the right number of lines was used. Country data come
 * before population data, because the population reader takes over the human capital already in
 * the record. NameNotes stands in for the caller's callback and records when each reader reports
 * the country's name.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/countryData.h"
#include "model/populationData.h"
#include "model/runError.h"
#include "model/worldValues.h"

namespace {

InputFile memoryFile(const std::string& content) {
  InputFile file;
  file.name = "input.txt";
  file.content = content;
  return file;
}

// Notes the name of the country being read, and the input line reached,
// each time the reader tells that it has the name.
struct NameNotes {
  // Holds pointers, so the country and the file must outlive it. The tests look at the lists
  // afterwards, so a reader must call this very object and not a copy.
  NameNotes(const CountryRecord* read, const InputFile* from) : country(read), file(from) {}
  const CountryRecord* country;
  const InputFile* file;
  std::vector<std::string> names;
  std::vector<int> lines;
  void operator()() {
    // The name is fetched at the time of the call, so the reader must have stored it in the record
    // before it tells.
    names.push_back(country->name);
    lines.push_back(file->line);
  }
};

std::array<double, 15> readAllWorldValues(InputFile& file) {
  const WorldValues w = readWorldValues(file);
  const ProductionValues& p = w.production;
  // The fields are listed in the order of their values in the input, so expected results can be
  // written straight from the text.
  return {p.worldIndustryProductivity,     p.worldServiceProductivity,
          p.worldResourceProductivity,     p.worldIndustryLabourExponent,
          p.worldIndustryCapitalExponent,  p.worldIndustryResourceExponent,
          p.worldServiceLabourExponent,    p.worldServiceCapitalExponent,
          p.worldServiceResourceExponent,  p.worldResourceLabourExponent,
          p.worldResourceCapitalExponent,  w.prices.servicePrice,
          w.prices.industryPrice,          w.prices.resourcePrice,
          w.depreciationRate};
}

TEST(ReadWorldValues, ReadsTheEightLinesWithCommentsAndFreeText) {
  InputFile file = memoryFile(
      "25.3533 23.857 7.47854E-06 productivity: industry service resource\r\n"
      "0.55 0.3 0.09 industry\r\n"
      "0.62 0.3 0.035 service\r\n"
      "0.4 0.45 resource 12\r\n"
      "1 2 3 free text\r\n"
      "1.1 1.2 1.3 prices: service industry resource\r\n"
      "0.07 depreciation\r\n"
      "- 4 5 6\r\n"
      "rich1\r\n");
  std::array<double, 15> v = readAllWorldValues(file);
  EXPECT_EQ(v, (std::array<double, 15>{25.3533, 23.857, 7.47854E-06, 0.55, 0.3, 0.09, 0.62, 0.3,
                                        0.035, 0.4, 0.45, 1.1, 1.2, 1.3, 0.07}));
  EXPECT_EQ(file.line, 9);
  EXPECT_EQ(readName(file), "rich1     ");
}

TEST(ReadWorldValues, ValuesSplitOverLinesShiftWhatFollows) {
  InputFile file = memoryFile(
      "1 2\r\n"
      "3 4 5 6\r\n"
      "7 8 9\r\n"
      "10 11\r\n"
      "20 free text\r\n"
      "12 13 14\r\n"
      "15\r\n"
      "16 17 18\r\n"
      "19 comment\r\n"
      "skipped\r\n"
      "rich1\r\n");
  std::array<double, 15> v = readAllWorldValues(file);
  // Line 2 completes line 1 and the rest of line 2 is lost; from then on
  // every group is read from the line after its own.
  EXPECT_EQ(v, (std::array<double, 15>{1, 2, 3, 7, 8, 9, 10, 11, 20, 12, 13, 16, 17, 18, 19}));
  EXPECT_EQ(readName(file), "rich1     ");
}

TEST(ReadWorldValues, FileOfEightEmptyLinesGivesZeros) {
  // An empty line does not count as a zero: the first value is sought through all eight lines up
  // to the end of the file, and it and the later values are 0 because nothing is left.
  InputFile file = memoryFile("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  std::array<double, 15> v{};
  v.fill(1);
  testing::internal::CaptureStderr();
  v = readAllWorldValues(file);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(v, (std::array<double, 15>{}));
  EXPECT_TRUE(file.warnedAtEnd);
}

TEST(CopyWorldValues, EachValueGoesToItsField) {
  CountryRecord country;
  country.wageRate = 99;
  // The values are given by position, so the order of the fields in ProductionValues matters.
  // Eleven different numbers make a swapped pair show up.
  const ProductionValues production{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  copyWorldValues(production, country);
  EXPECT_EQ(country.industry.productivity, 1);
  EXPECT_EQ(country.service.productivity, 2);
  EXPECT_EQ(country.resourceProductivity, 3);
  EXPECT_EQ(country.industry.labourExponent, 4);
  EXPECT_EQ(country.industry.capitalExponent, 5);
  EXPECT_EQ(country.industry.resourceExponent, 6);
  EXPECT_EQ(country.service.labourExponent, 7);
  EXPECT_EQ(country.service.capitalExponent, 8);
  EXPECT_EQ(country.service.resourceExponent, 9);
  EXPECT_EQ(country.resourceLabourExponent, 10);
  EXPECT_EQ(country.resourceCapitalExponent, 11);
  EXPECT_EQ(country.wageRate, 99);
}

TEST(ReadCountryData, ReadsOneSectionAndSetsTheStartingValues) {
  InputFile file = memoryFile(
      "poor2\r\n"
      "1 0.9 3.72 2000000 797.941 0.08 technology etc.\r\n"
      "50.0927 2.24649 wage rent\r\n"
      "1596.48 1221.02 149.776 capital\r\n"
      "0.05 0.04 37767 education interest capacity\r\n"
      "1 2 3 free text\r\n"
      "rich2\r\n");
  CountryRecord country;
  // Values other than zero are put in first, so that the zeros expected below prove that the
  // reader clears these fields.
  country.cumulativeDiscoveries = 5;
  country.educationHistory.fill(7);
  country.technologyPipeline.fill(7);
  country.discoveryPipeline.fill(7);
  country.service.foreignShare = 0.3;
  NameNotes notes{&country, &file};
  readCountryData(file, country, notes);

  EXPECT_EQ(notes.names, (std::vector<std::string>{"poor2     "}));
  EXPECT_EQ(notes.lines, (std::vector<int>{2}));  // told before the values are read
  EXPECT_EQ(country.name, "poor2     ");
  EXPECT_EQ(country.service.technology, 1);
  EXPECT_EQ(country.resourceTechnology, 0.9);
  EXPECT_EQ(country.service.humanCapital, 3.72);
  EXPECT_EQ(country.resourceReserve, 2000000);
  EXPECT_EQ(country.resourceExperience, 797.941);
  EXPECT_EQ(country.resourceExperienceExponent, 0.08);
  EXPECT_EQ(country.wageRate, 50.0927);
  EXPECT_EQ(country.rentRate, 2.24649);
  EXPECT_EQ(country.service.capital, 1596.48);
  EXPECT_EQ(country.industry.capital, 1221.02);
  EXPECT_EQ(country.resourceCapital, 149.776);
  EXPECT_EQ(country.educationShare, 0.05);
  EXPECT_EQ(country.interestRate, 0.04);
  EXPECT_EQ(country.environmentCapacity, 37767);

  // The sum is compared exactly, so the reader must add service, industry and resource capital in
  // this order; another order could round differently.
  EXPECT_EQ(country.totalCapital, (1596.48 + 1221.02) + 149.776);
  // The section gives one technology for service and industry together, and one human capital for
  // all three sectors.
  EXPECT_EQ(country.industry.technology, 1);
  EXPECT_EQ(country.industry.humanCapital, 3.72);
  EXPECT_EQ(country.resourceHumanCapital, 3.72);
  EXPECT_EQ(country.initialResourceReserve, 2000000);
  EXPECT_EQ(country.cumulativeDiscoveries, 0);
  EXPECT_EQ(country.smoothedResearch, 1);
  EXPECT_EQ(country.service.foreignShare, 0);
  EXPECT_EQ(country.fdiConsumptionShare, 0.5);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(country.educationHistory[i], 0) << i;
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(country.technologyPipeline[i], 0) << i;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(country.discoveryPipeline[i], 0) << i;

  EXPECT_EQ(file.line, 7);
  EXPECT_EQ(readName(file), "rich2     ");
}

TEST(ReadCountryData, BadValueStopsAfterTheConsoleLine) {
  // The comma in 3,72 makes the token malformed. The name has been told by then, so the user can
  // see which country was being read.
  InputFile file = memoryFile("rich1\r\n1 1 3,72 2000000 797.941 0.08\r\n");
  CountryRecord country;
  NameNotes notes{&country, &file};
  EXPECT_THROW(readCountryData(file, country, notes), RunError);
  EXPECT_EQ(notes.names, (std::vector<std::string>{"rich1     "}));
}

// A population section of 1000 persons whose shares give round cohorts:
// age 0: 10; 1-4: 20 each; 5-9: 20 each; 10-64: 10 each; 65-79: 8 each; 80+: 20.
const char* const shares =
    "0.01 0.08 0.1 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.04 0.04 0.04 0.02";

// Four lines of text, one with the population, the elderly participation and five fertility rates,
// one with twelve death rates, then the shares. The caller supplies the line ends of the shares.
std::string populationSection(const std::string& shareLines) {
  return "text\r\ntext\r\ntext\r\nheadings\r\n"
         "1000 0.5 0.015 0.0785 0.095 0.052 0.0065 population etc.\r\n"
         "0.0056 0.00024 0.00013 0.0009 0.0015 0.0026 0.0062 0.0108 0.0155 0.024 0.038 0.095 m\r\n" +
         shareLines;
}

TEST(ReadPopulationData, BuildsCohortsAgeGroupsAndLabourForce) {
  // The first section spreads its 18 shares over three lines with mixed line ends, the second has
  // them on one line; both must give the same record. Text after the last share is skipped, or the
  // second section would start in the wrong place.
  InputFile file = memoryFile(
      populationSection("0.01 0.08 0.1 0.05 0.05 0.05\r\n0.05 0.05 0.05 0.05 0.05 0.05\n"
                        "0.05 0.05 0.04 0.04 0.04 0.02 after the last share\r\n") +
      populationSection(std::string(shares) + "\r\n"));
  std::array<CountryRecord, 2> countries;
  for (CountryRecord& country : countries) {
    country.name = "rich1     ";
    // Human capital must be there beforehand, as the reader copies it to reviewHumanCapital. The
    // income and emigration values are leftovers that it has to clear.
    country.service.humanCapital = 3.72;
    country.smoothedIncome = 4;
    country.pastEmigration.fill(9);
  }
  NameNotes first{&countries[0], &file}, second{&countries[1], &file};
  readPopulationData(file, countries[0], first);
  const int secondStart = file.line;
  readPopulationData(file, countries[1], second);

  // Told after the three free lines, before the values.
  EXPECT_EQ(first.lines, (std::vector<int>{4}));
  EXPECT_EQ(second.lines, (std::vector<int>{secondStart + 3}));
  for (const CountryRecord& country : countries) {
    // The shares add up to 0.88, so this is the number read and not the sum of the cohorts, which
    // is 880.
    EXPECT_EQ(country.population, 1000);
    EXPECT_EQ(country.elderlyParticipation, 0.5);
    EXPECT_EQ(country.fertility15to19, 0.015);
    EXPECT_EQ(country.fertility40to49, 0.0065);
    EXPECT_EQ(country.mortality0, 0.0056);
    EXPECT_EQ(country.mortality1to4, 0.00024);
    EXPECT_EQ(country.mortality65to69, 0.0155);
    EXPECT_EQ(country.mortality80plus, 0.095);
    EXPECT_EQ(country.reviewHumanCapital, 3.72);
    EXPECT_EQ(country.reviewInfantMortality, 0.0056);
    EXPECT_EQ(country.smoothedIncome, 0);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(country.pastEmigration[i], 0) << i;

    // A share is spread evenly over its ages: 0.08 of 1000 over ages 1 to 4 gives 20 each, and
    // 0.04 over five ages gives 8. The products may round, hence the comparison with a small
    // tolerance.
    EXPECT_DOUBLE_EQ(country.cohort[0], 10);
    for (int age = 1; age <= 9; ++age) EXPECT_DOUBLE_EQ(country.cohort[age], 20) << age;
    for (int age = 10; age <= 64; ++age) EXPECT_DOUBLE_EQ(country.cohort[age], 10) << age;
    for (int age = 65; age <= 79; ++age) EXPECT_DOUBLE_EQ(country.cohort[age], 8) << age;
    EXPECT_DOUBLE_EQ(country.cohort[80], 20);
    EXPECT_DOUBLE_EQ(country.pop0to5, 10 + 4 * 20 + 20);
    EXPECT_DOUBLE_EQ(country.pop6to17, 4 * 20 + 8 * 10);
    EXPECT_DOUBLE_EQ(country.pop18to64, 47 * 10);
    EXPECT_DOUBLE_EQ(country.pop65plus, 15 * 8 + 20);
    // Half of the 140 elderly and all 470 persons of working age make 540.
    EXPECT_EQ(country.labourForce, country.pop65plus * 0.5 + country.pop18to64);
  }
  EXPECT_EQ(file.position, file.content.size());
}

TEST(ReadPopulationData, NoElderlyWorkersAndMissingSection) {
  std::string section = populationSection(std::string(shares) + "\r\n");
  section.replace(section.find("1000 0.5"), 8, "1000 0");
  InputFile file = memoryFile(section);
  CountryRecord country;
  CountryRecord missing;
  readPopulationData(file, country, {});
  testing::internal::CaptureStderr();
  // The file is used up here, so every value reads as 0 with a warning, and the cohorts and labour
  // force must come out as 0 without an error. The empty braces show that a callback is optional.
  readPopulationData(file, missing, {});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(country.labourForce, country.pop18to64);
  EXPECT_EQ(missing.population, 0);
  EXPECT_EQ(missing.labourForce, 0);
}

}  // namespace
