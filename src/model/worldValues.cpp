#include "model/worldValues.h"

#include <vector>

#include "model/inputSections.h"

WorldValues readWorldValues(InputFile& inputFile) {
  SectionValues read = emptySection(InputSection::world);
  readSectionLines(inputFile, InputSection::world, 1, linesOf(InputSection::world), read);
  const std::vector<double>& v = read.numbers;
  WorldValues world;
  ProductionValues& p = world.production;
  p.industry.productivity = v[worldInput::industryProductivity];
  p.service.productivity = v[worldInput::serviceProductivity];
  p.resource.productivity = v[worldInput::resourceProductivity];
  p.industry.labourExponent = v[worldInput::industryLabourExponent];
  p.industry.capitalExponent = v[worldInput::industryCapitalExponent];
  p.industry.resourceExponent = v[worldInput::industryResourceExponent];
  p.service.labourExponent = v[worldInput::serviceLabourExponent];
  p.service.capitalExponent = v[worldInput::serviceCapitalExponent];
  p.service.resourceExponent = v[worldInput::serviceResourceExponent];
  p.resource.labourExponent = v[worldInput::resourceLabourExponent];
  p.resource.capitalExponent = v[worldInput::resourceCapitalExponent];
  world.prices.service = v[worldInput::servicePrice];
  world.prices.industry = v[worldInput::industryPrice];
  world.prices.resource = v[worldInput::resourcePrice];
  world.depreciationRate = v[worldInput::depreciationRate];
  return world;
}

namespace {

void copyGoodsTechnique(const GoodsTechnique& technique, SectorRecord& sector) {
  sector.productivity = technique.productivity;
  sector.labourExponent = technique.labourExponent;
  sector.capitalExponent = technique.capitalExponent;
  sector.resourceExponent = technique.resourceExponent;
}

}  // namespace

void copyWorldValues(const ProductionValues& production, CountryRecord& country) {
  copyGoodsTechnique(production.industry, country.industry);
  copyGoodsTechnique(production.service, country.service);
  country.resourceProductivity = production.resource.productivity;
  country.resourceLabourExponent = production.resource.labourExponent;
  country.resourceCapitalExponent = production.resource.capitalExponent;
}
