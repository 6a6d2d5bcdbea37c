/*
 * Reads the world section into its values and copies the production part to a country, both
 * through the same field table.
 */
#include "model/worldValues.h"

#include <vector>

#include "model/inputFields.h"
#include "model/inputSections.h"

WorldValues readWorldValues(InputFile& inputFile, std::span<const StartValue> replaced) {
  SectionValues read = emptySection(InputSection::world);
  readSectionLines(inputFile, InputSection::world, 1, linesOf(InputSection::world), read);
  replaceReadValues(replaced, read.numbers, read.name);
  const std::vector<double>& v = read.numbers;
  WorldValues world;
  // Writing through parts fills world itself, so the loop needs no member names.
  WorldParts parts{world.production, world.prices, world.depreciationRate};
  for (int i = 0; i < worldInput::count; ++i) worldFieldsOf(i).world(parts) = v[static_cast<size_t>(i)];
  return world;
}

void copyWorldValues(const ProductionValues& p, CountryRecord& country) {
  ProductionValues production = p;
  // Local zeros that only complete the parts; a field without a copy function is skipped below,
  // leaving the record as it was.
  WorldPrices prices;
  double depreciationRate = 0;
  WorldParts parts{production, prices, depreciationRate};
  for (int i = 0; i < worldInput::count; ++i) {
    const WorldFields& fields = worldFieldsOf(i);
    if (fields.copy != nullptr) fields.copy(country) = fields.world(parts);
  }
}
