// One country's section of inpop.txt: population, vital rates and age
// structure.
#pragma once

#include "model/callback.h"
#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "model/startValue.h"

// Reads the next section into `country` (whose name and human capital the
// country data have set), leaving `inpopFile` at the start of the following
// section. The lines are laid out by the input table (inputTable.h); after
// the first three, which are free text, nameRead is called (the run shows
// it: the name is the country data's). The eighteen age-structure
// shares may run over several lines. Builds the cohorts, the age groups and
// the labour force from them.
// `replaced` (of this section) stand in place of the values the text holds.
void readPopulationData(InputFile& inpopFile, CountryRecord& country, Callback<> nameRead,
                        std::span<const StartValue> replaced = {});
